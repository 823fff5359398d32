#pragma once
// The country list: 263 lower-case names in alphabetical order. A name's index is its flag's index in the
// "CountryIcons" sprite sheet, so the flag generator and the game share this one list.
#include <array>
#include <string_view>

namespace wobble {

constexpr int kCountryCount = 263;
const std::array<std::string_view, kCountryCount>& CountryNames();

}  // namespace wobble
