#pragma once
// Draws the on-screen touch controls (Input::touchControls()) on a canvas: the movement stick's ring and
// knob, and the round Jump, Grab and Dive buttons with their icons, pressed ones sunk and darker. While it
// is enabled, a finger that lands on another UI element (the pause button) is left to the UI.
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble::ui {

class Image;

class TouchControlsView : public Component {
 public:
  Color ringColor{1, 1, 1, 0.35f};
  Color knobColor{1, 1, 1, 0.92f};
  Color jumpColor{1.0f, 0.78f, 0.18f, 1};
  Color grabColor{0.3f, 0.72f, 1.0f, 1};
  Color diveColor{1.0f, 0.45f, 0.35f, 1};

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // Places everything where the controls are now (the frame does this after the updates).
  void Refresh();

 private:
  Image* Make(const char* name, const char* sheet, const char* sprite, Color color);
  Ref<Image> ring_, knob_;
  Ref<Image> buttons_[3], icons_[3];
};

}  // namespace wobble::ui
