#pragma once
// Named vibration strengths, sent to the device only while the player's vibration switch is on. One per
// process: the first copy survives scene changes, a later copy destroys its own object.
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class HapticsManager : public Component, public ProcessSingleton<HapticsManager> {
 public:
  static HapticsManager* instance() { return ProcessSingleton<HapticsManager>::Instance(); }

  void Awake() override;

  // Read at each call: a toggle that has just stored its new value is obeyed at once.
  bool isVibrationOn() const;

  void DoHaptics_Short();   // 20 ms: coin arrivals, wheel ticks
  void DoHaptics_Medium();  // 35 ms: hits, coin bursts
  void DoHaptics_Heavy();   // 50 ms: wins, losses, eliminations, big hits

 private:
  void Vibrate(int milliseconds) const;
};

// The heavy vibration, when the haptics service is up.
void HeavyVibration();

}  // namespace wobble
