#pragma once
// The menu's and the review prompt's outside links, each a setting. A link that is not set (or could not be
// opened) has no button.
#include <string>

namespace wobble {

bool LinkShown(const std::string& settingValue);

// Opens the link; false, with nothing opened, when it is not set or is refused.
bool OpenOutsideLink(const std::string& settingValue);

}  // namespace wobble
