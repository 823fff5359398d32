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
  if (ui::Button* b = ShownButton("MENU")) {
    Tap(*b);
    pressedOnward_ = true;
    shownFor_ = 0;
  }
}

}  // namespace wobble
