#pragma once
// The device's vibration: a timed rumble of the first connected game controller that can rumble, nothing
// when there is none. Headless runs never touch SDL; controllers are only looked for once the game
// controller subsystem is up (the input layer starts it with the window).
//
// Every request is recorded, with whether it reached a controller, so tests see what the device was asked.
// Main thread only.
#include <deque>

namespace wobble {

struct HapticRequest {
  int milliseconds = 0;
  bool delivered = false;  // a controller accepted the rumble
};

namespace DeviceHaptics {

// Rumbles for this long. A non-positive duration is refused with one log line and not recorded.
void Vibrate(int milliseconds);

// Every request since the last clear (the newest 4096).
const std::deque<HapticRequest>& Requests();
void ClearRequests();

}  // namespace DeviceHaptics
}  // namespace wobble
