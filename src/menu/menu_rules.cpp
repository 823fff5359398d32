/*
 * Holds stateless text and lookup rules whose results depend only on their arguments and the level
 * catalogue. Names pass through two steps: CleanUserName prepares the typed text, and
 * ShownUserName substitutes the default only for display, so an empty stored name stays empty.
 */
#include "menu/menu_rules.hpp"

#include <cstdio>

#include "core/xp_level.hpp"

namespace wobble::MenuRules {

std::optional<MovementType> RoundKindOfKeyIndex(int keyIndex) {
  if (const CatalogueEntry* e = Catalogue::ByKeyIndex(keyIndex)) return e->type;
  return std::nullopt;
}

std::string XpDetailText(const XpLevel& level) {
  const float fill = level.span > 0 ? static_cast<float>(level.within) / static_cast<float>(level.span) : 0;
  char buffer[32];
  // Seven significant digits absorb the rounding of the float round trip, so 30 of 100 prints as
  // 30 and the text reads 30/100.
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(fill * static_cast<float>(level.span)));
  return std::string(buffer) + "/" + std::to_string(level.span);
}

namespace {
bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

std::string CleanUserName(std::string_view typed) {
  std::string kept;
  for (unsigned char c : typed)
    if (c >= 0x20 && c != 0x7f) kept.push_back(static_cast<char>(c));
  size_t from = 0, to = kept.size();
  while (from < to && IsSpace(static_cast<unsigned char>(kept[from]))) ++from;
  while (to > from && IsSpace(static_cast<unsigned char>(kept[to - 1]))) --to;
  std::string out;
  int points = 0;
  for (size_t i = from; i < to; ++i) {
    const auto c = static_cast<unsigned char>(kept[i]);
    const bool starts = (c & 0xC0) != 0x80;  // not a continuation byte
    // Only lead bytes count, so the loop stops at the start of the 17th code point and never
    // splits a multi-byte UTF-8 character.
    if (starts && ++points > kMaxUserNameLength) break;
    out.push_back(kept[i]);
  }
  // A cut can leave spaces at the new end.
  while (!out.empty() && IsSpace(static_cast<unsigned char>(out.back()))) out.pop_back();
  return out;
}

std::string ShownUserName(std::string_view stored) {
  return stored.empty() ? std::string(kDefaultUserName) : std::string(stored);
}

std::string MapCaption(std::string_view displayName) {
  std::string out(displayName);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace wobble::MenuRules
