/*
 * Holds the pass track's text, sizing and payment rules. Sizing runs from a distance through
 * SizeAt and the curve to a clamped scale, and FirstLargest can then pick the middle box from such
 * scales. Payment keeps its state in the preferences, apart from one process-wide hook.
 */
#include "pass/pass_rules.hpp"

#include <algorithm>
#include <cmath>

#include "core/prefs_keys.hpp"
#include "platform/store/preference_store.hpp"

namespace wobble::PassRules {

namespace {
PayStepHook gPayStepHook = nullptr;
}

std::string TypeName(RpItemType type) {
  switch (type) {
    case RpItemType::Character:
      return "Character";
    case RpItemType::Trail:
      return "Trail";
    case RpItemType::Crown:
      return "Crown";
    case RpItemType::Coins:
      return "Coins";
  }
  return "";
}

std::string MainText(RpItemType type, int amount) {
  if (type == RpItemType::Coins) return "+" + std::to_string(amount) + " <sprite=\"CoinOutline\" index=0>";
  if (type == RpItemType::Crown) return "+" + std::to_string(amount) + " <sprite=\"CrownOutline\" index=0>";
  return "";
}

float Curve::Evaluate(float t) const {
  if (keys.empty()) return 1;
  if (t <= keys.front().x) return keys.front().y;
  if (t >= keys.back().x) return keys.back().y;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Vec2 a = keys[i - 1], b = keys[i];
    if (t > b.x) continue;
    const float span = b.x - a.x;
    // Between keys (0, 1) and (0.3, 0.72), t = 0.15 gives 0.86. Keys that share a t would divide
    // by zero, so the later value is used.
    return span > 0 ? a.y + (b.y - a.y) * (t - a.x) / span : b.y;
  }
  return keys.back().y;
}

BoxSizing SizeAt(float x, float sidePointX, const Curve& curve, float minSize, float maxSize) {
  BoxSizing out;
  // Only the distance matters to the curve, so the sign is dropped below: x = -480 with a side
  // point of 960 gives -0.5, read at 0.5.
  out.deltaDistance = sidePointX > 0 ? std::clamp(x / sidePointX, -1.0f, 1.0f) : (x == 0 ? 0.0f : 1.0f);
  out.curveVal = curve.Evaluate(std::fabs(out.deltaDistance));
  out.size = std::clamp(out.curveVal, std::min(minSize, maxSize), std::max(minSize, maxSize));
  return out;
}

int FirstLargest(const std::vector<float>& scales) {
  int best = -1;
  // The strict comparison keeps the earlier index on a tie.
  for (int i = 0; i < static_cast<int>(scales.size()); ++i)
    if (best < 0 || scales[i] > scales[best]) best = i;
  return best;
}

bool PayBoxOnce(int rpId, RpItemType type, int amount) {
  if (type != RpItemType::Crown && type != RpItemType::Coins) return false;
  Prefs::Transaction group;
  // Checked inside the transaction, before anything is written, so a repeated call changes neither
  // the key nor the balance.
  if (Pref::AdSeenRpBox.Get(rpId) != 0) return false;
  Pref::AdSeenRpBox.Set(rpId, 1);
  if (gPayStepHook) gPayStepHook(rpId);
  (type == RpItemType::Crown ? Pref::TotalCrowns : Pref::TotalCoins).Add(amount);
  return true;
}

void SetPayStepHook(PayStepHook hook) {
  gPayStepHook = hook;
}

}  // namespace wobble::PassRules
