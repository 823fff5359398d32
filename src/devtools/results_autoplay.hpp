#pragma once
// What a player does on the results screen, pressed through the UI: spins the wheel when it is offered,
// collects a prize by watching the video (or declines it), then presses the way on to the menu: Continue,
// or Menu where no Continue is shown.

namespace wobble {

class ResultsAutoplay {
 public:
  struct Choices {
    bool watchVideo = true;
  };
  explicit ResultsAutoplay(Choices choices) : choices_(choices) {}

  // One look after a frame of the results scene; presses at most one button.
  void Act();
  bool pressedOnward() const { return pressedOnward_; }

 private:
  Choices choices_;
  float shownFor_ = 0;  // how long the screen has looked the same, so a person could read it
  bool pressedOnward_ = false;
  bool triedVideo_ = false;  // a video asked for once; without one the prize is declined
};

}  // namespace wobble
