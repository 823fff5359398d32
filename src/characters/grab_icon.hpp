#pragma once
// The icon over the player's holding hands: it pops in when a hand takes hold, shrinks away once both let
// go, and follows the hands on the screen meanwhile. The round's HUD and the tutorial's both have one.
#include <memory>

namespace wobble {

class HandContact;
class SceneObject;

class GrabIconFollower {
 public:
  // Once a frame, with the player's two hands.
  void Follow(SceneObject* icon, const HandContact* left, const HandContact* right);

 private:
  // Shared with the shrink tween, which may finish after its owner has gone.
  std::shared_ptr<bool> closing_ = std::make_shared<bool>(false);
};

}  // namespace wobble
