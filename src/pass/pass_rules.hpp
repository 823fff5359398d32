#pragma once
// The pass track's rules, free of scene objects: the kinds of box and their names, the detail text of a
// crown or coin box, the box size curve, which box is the middle one, and the one-time pay of a box.
#include <string>
#include <vector>

#include "platform/math/math.hpp"

namespace wobble {

enum class RpItemType { Character = 0, Trail = 1, Crown = 2, Coins = 3 };

namespace PassRules {

// "Character", "Trail", "Crown" or "Coins".
std::string TypeName(RpItemType type);

// "+5 <sprite=\"CrownOutline\" index=0>" for a crown box of 5, the coin outline for coins; empty otherwise.
std::string MainText(RpItemType type, int amount);

// A box's scale against its normalised distance from the middle (0..1): keys (t, value) in rising t,
// straight between them, flat past the ends. An empty curve reads 1.
struct Curve {
  std::vector<Vec2> keys;
  float Evaluate(float t) const;
};

// The scale a box gets at `x` from the middle: the curve at |clamp(x / sidePointX, -1, 1)|, clamped to
// the scale bounds. A non-positive sidePointX counts every box away from the middle as at the curve's end.
struct BoxSizing {
  float deltaDistance = 0;  // -1..1
  float curveVal = 1;
  float size = 1;
};
BoxSizing SizeAt(float x, float sidePointX, const Curve& curve, float minSize, float maxSize);
inline float BoxScale(float x, float sidePointX, const Curve& curve, float minSize, float maxSize) {
  return SizeAt(x, sidePointX, curve, minSize, maxSize).size;
}

// The first index with the largest value; -1 for none.
int FirstLargest(const std::vector<float>& scales);

// Pays a crown or coin box once per install: its "AdSeenRpBox_" key and the balance are written in one
// transaction, so a process killed in between keeps both or neither. True when it paid now; character and
// trail boxes never pay.
bool PayBoxOnce(int rpId, RpItemType type, int amount);

// Called inside the pay's transaction, between its two writes; the tools hang a deliberate kill on it.
using PayStepHook = void (*)(int rpId);
void SetPayStepHook(PayStepHook hook);

}  // namespace PassRules
}  // namespace wobble
