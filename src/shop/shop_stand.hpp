#pragma once
// What puts the shop's 3D pieces where the menu's layout leaves room for them, and keeps its lists on the
// keyboard's focus.
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

namespace ui {
class RectTransform;
class ScrollRect;
}  // namespace ui

// Stands its object in the world behind a UI rectangle: its base at the middle of the rectangle's bottom
// edge, as far from the main camera as makes `height` world units fill the rectangle's height. The canvas
// grows with the screen, so the stand keeps to the free column of any window.
class StandSpot : public Component {
 public:
  Ref<ui::RectTransform> spot;
  float height = 2.8f;  // world units the rectangle's height shows
  void LateUpdate() override;
};

// Runs its object round an ellipse in its parent's space, so the trails under it draw a moving ribbon.
class TrailPreviewMotion : public Component {
 public:
  Vec3 centre{0, 1.2f, 0};
  Vec2 radius{0.95f, 0.7f};
  float bob = 0.35f;  // up and down, twice a lap
  float secondsPerLap = 2.4f;
  float phase = 0;  // of a lap, 0..1
  void OnEnable() override;
  void Update() override;

 private:
  void Place();
  float t_ = 0;
};

// Scrolls a list so that the element holding the keyboard or controller focus sits in view, with room for
// the rows around it: only what is in view can take the focus next.
class FocusFollow : public Component {
 public:
  Ref<ui::ScrollRect> list;
  float rate = 14;  // of the remaining distance, per second
  void LateUpdate() override;
};

}  // namespace wobble
