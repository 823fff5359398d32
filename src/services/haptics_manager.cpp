/*
 * Turns three named strengths into pulse lengths and passes them through a single check of the
 * stored switch, so no request made here reaches the device while vibration is off.
 */
#include "services/haptics_manager.hpp"

#include "core/prefs_keys.hpp"
#include "platform/scene/fields.hpp"
#include "platform/services/haptics.hpp"

namespace wobble {

namespace {
constexpr int kShortMs = 20;
constexpr int kMediumMs = 35;
constexpr int kHeavyMs = 50;
}  // namespace

void HapticsManager::Awake() {
  ClaimInstance(this);
}

bool HapticsManager::isVibrationOn() const {
  // Only a stored 1 counts as on; any other number silences the pulses.
  return Pref::IsVibrationOn.Get() == 1;
}

void HapticsManager::Vibrate(int milliseconds) const {
  if (isVibrationOn()) DeviceHaptics::Vibrate(milliseconds);
}

void HapticsManager::DoHaptics_Short() {
  Vibrate(kShortMs);
}

void HapticsManager::DoHaptics_Medium() {
  Vibrate(kMediumMs);
}

void HapticsManager::DoHaptics_Heavy() {
  Vibrate(kHeavyMs);
}

WOBBLE_REGISTER_COMPONENT(HapticsManager)

void HeavyVibration() {
  if (HapticsManager* h = HapticsManager::instance()) h->DoHaptics_Heavy();
}

}  // namespace wobble
