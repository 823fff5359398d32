#pragma once
// What a player does on the results screen, pressed through the UI: spins the wheel when it is offered,
// collects a prize by watching the video to its end (or declines it), then presses the way on a player
// takes towards the menu: Continue, or Menu where no Continue is shown.
#include <optional>

namespace wobble {
namespace ui {
class Button;
}

class ResultsAutoplay {
 public:
  struct Choices {
    bool watchVideo = true;
    // The wheel's segment, for measurements of each prize: the shared generator is set, as the spin is
    // pressed, to a state whose next draw is this segment.
    std::optional<int> wheelSegment{};
    // Menu even where Continue is shown (a session that has played its rounds goes back to the menu).
    bool menuOnly = false;
  };
  explicit ResultsAutoplay(Choices choices) : choices_(choices) {}

  // One look after a frame of the results scene; presses at most one button.
  void Act();
  bool pressedOnward() const { return pressedOnward_; }

  // How long the prize waits for a video to be offered before it is declined.
  static constexpr float kVideoWaitSeconds = 10;

 private:
  bool Press(ui::Button* b);
  void Spin(ui::Button& spin);

  Choices choices_;
  float shownFor_ = 0;  // since the last press, so a person could read the screen
  float prizeFor_ = 0;  // how long the prize has waited for a video
  bool triedVideo_ = false;
  bool pressedOnward_ = false;
};

}  // namespace wobble
