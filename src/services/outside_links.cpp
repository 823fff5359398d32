#include "services/outside_links.hpp"

#include "platform/services/url_opener.hpp"

namespace wobble {

bool LinkShown(const std::string& settingValue) {
  return Url::IsOpenable(settingValue);
}

bool OpenOutsideLink(const std::string& settingValue) {
  // An unset link is a choice, not a fault: no log line for it.
  return !settingValue.empty() && Url::Open(settingValue);
}

}  // namespace wobble
