#pragma once
// The menu's small rules, free of scene objects: the round kind of a map slot's level, the XP detail text
// the player's name as stored and as shown, and the map's captions.
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue.hpp"

namespace wobble {

struct XpLevel;

namespace MenuRules {

inline constexpr int kMaxUserNameLength = 16;  // code points
inline constexpr std::string_view kDefaultUserName = "YOU";

// The round kind a normal level of this key index plays; none for the special level (-1) and anything
// outside the catalogue, which leave the selected kind as it was.
std::optional<MovementType> RoundKindOfKeyIndex(int keyIndex);

// "30/100": the bar's fill read back times the level's span, as `%.7g` writes it, over the span.
std::string XpDetailText(const XpLevel& level);

// What is stored for a typed name: control characters dropped, spaces trimmed, cut to 16 code points.
std::string CleanUserName(std::string_view typed);
// What the menu shows for a stored name: "YOU" when there is none.
std::string ShownUserName(std::string_view stored);

// A level's name as the map's cards show it: capitals, as every card and button of the menu reads
// (ASCII letters only; the names are ASCII).
std::string MapCaption(std::string_view displayName);

}  // namespace MenuRules
}  // namespace wobble
