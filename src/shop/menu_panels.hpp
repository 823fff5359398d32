#pragma once
// The menu's small pieces around the shop: the tappable character in the middle of the menu that opens the
// shop, dance preview buttons, the paged level list, the panel that closes itself, the extra buttons shown
// while players are counted, and drag-to-spin.
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble {

class Animator;
namespace ui {
class Image;
class RectTransform;
}  // namespace ui

// On a new press over this object's collider (layer 27, the menu character), opens the shop, unless an
// overlay, another screen or a popup is up.
class CenterCharecter : public Component {
 public:
  void Update() override;
  // Whether a press now may open the shop (nothing covers the menu character).
  static bool MenuUncovered();
  // The press at this screen point (pixels, bottom-left origin), as Update takes it.
  bool TryOpen(Vec2 screen);
};

// Shows its dance playing on its own animator whenever it is enabled (the dance cells' figures carry one).
class DanceButton : public Component {
 public:
  int DanceIndex = 0;
  Ref<Animator> anim;
  void OnEnable() override;
};

// Pages of the level list slid by the arrows or a swipe, with a dot per page.
class LevelPanel : public Component {
 public:
  static constexpr float kSlideSeconds = 0.5f;

  Ref<ui::RectTransform> SlidingRectTrans, SlidingRectTrans2;  // the second is the order in use
  std::vector<float> SlidePositions;
  std::vector<Ref<ui::Image>> PageImages;
  ui::SpriteRef PageOn, PageOff;
  int slideIndex = 0;
  Vec3 startPos{0};
  float minSwipeDistance = 50;
  Ref<SceneObject> LeftBtn, RightBtn;

  void OnEnable() override;
  void Update() override;
  void RightClicked();
  void LeftClicked();
  // One release of the pointer at this x after a press at startPos (what Update does on a release).
  void Release(float pointerX);

 private:
  void ApplyPage();
  int pages() const { return static_cast<int>(SlidePositions.size()); }
};

// A panel whose close button hides it.
class TournamentUnlockPanel : public Component {
 public:
  void Diss();
};

// The extra buttons under the players' count: at most the first one, and only on some draws.
class GatherongAditonalPanel : public Component {
 public:
  std::vector<Ref<SceneObject>> MenuVariableButtons;
  void OnEnable() override;
};

// Spins its object about the world's up axis while the pointer is held away from where it went down: the
// rate follows that distance (up to 400 degrees a second at speed 1), not the pointer's motion.
class SwipeRotate : public Component {
 public:
  static constexpr float kMaxDistance = 400;

  Vec3 startPos{0};
  float minSwipeDistance = 100;
  float rotateSpeed = 1;

  void Start() override;
  void Update() override;
  // One held frame with the pointer at x after a press at startPos: the turn in degrees it gives.
  float HeldTurn(float pointerX, float dt) const;
};

}  // namespace wobble
