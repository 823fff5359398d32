#pragma once
// The buttons of the round's win and lose screens (and the pause screen's menu button). A screen acts on one
// press only, and each press sets time running again before the overlay takes the game elsewhere.
#include "platform/scene/component.hpp"

namespace wobble {

class Retry : public Component {
 public:
  bool isClicked = false;
  // Ours: which of the screen's buttons a mode shows (normal win: continue; normal loss: retry and continue;
  // tournament win: continue; tournament loss: continue and menu).
  bool IsWinScreen = false;
  Ref<SceneObject> RetryButton, ContinueButton, MenuButton;

  void OnEnable() override;

  void RetryClicked();
  void HomeClicked();
  void RestartHomeClicked();
  void ResultClicked();

 private:
  // False when the screen already acted.
  bool Press();
};

}  // namespace wobble
