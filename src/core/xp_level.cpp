/*
 * Finds the total's band, then divides what lies above its base into whole levels and a remainder.
 */
#include "core/xp_level.hpp"

namespace wobble {

XpLevel XpLevelOf(int xp) {
  if (xp < 0) xp = 0;
  XpLevel out;
  int base = 0, span = 50, first = 0;
  if (xp > 1500) {
    base = 1500;
    span = 150;
    first = 20;
  } else if (xp > 500) {
    base = 500;
    span = 100;
    first = 10;
  }
  // At exactly 500 the first band still applies: level 10, 0 within, span 50.
  out.level = (xp - base) / span + first;
  out.within = (xp - base) % span;
  out.span = span;
  out.progress = static_cast<float>(out.within) / static_cast<float>(span);
  return out;
}

}  // namespace wobble
