#include "devtools/results_autoplay.hpp"

#include "devtools/ui_taps.hpp"
#include "platform/runtime/time.hpp"
#include "platform/ui/selectable.hpp"

namespace wobble {
namespace {
constexpr float kReadSeconds = 0.6f;
}

void ResultsAutoplay::Act() {
  shownFor_ += Time::unscaledDeltaTime();
  if (pressedOnward_ || shownFor_ < kReadSeconds) return;
  auto press = [this](const char* caption) {
    ui::Button* b = ShownButton(caption);
    if (!b) return false;
    Tap(*b);
    shownFor_ = 0;
    return true;
  };
  // The reward step: the wheel, then its prize (watched for, or declined when no video comes), or the
  // wheel's own Continue after a prize of nothing. The menu button only shows once the step is over.
  if (press("SPIN")) return;
  if (choices_.watchVideo && !triedVideo_ && press("COLLECT")) {
    triedVideo_ = true;
    return;
  }
  if (press("NO THANKS")) return;
  if (press("MENU")) {
    pressedOnward_ = true;
    return;
  }
  press("CONTINUE");
}

}  // namespace wobble
