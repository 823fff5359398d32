#pragma once
// The reward wheel's ticking. There is no two-dimensional physics, so the pointer's SpinWheel
// watches the UI rectangles itself: each frame, after the tweens turned the wheel, every object tagged
// "SpinWheelTriggers" (below Wheel when it is set, else anywhere) whose rectangle has just come to overlap
// the pointer's counts as a trigger entered, and plays SpinWheelTicks at 0.6 with a short vibration. Like a
// physics trigger checked once a step, a peg that sweeps past between two frames is not heard.
#include <vector>

#include "platform/scene/component.hpp"

namespace wobble {

namespace ui {
class RectTransform;
}

class SpinWheel : public Component {
 public:
  static constexpr const char* kTriggerTag = "SpinWheelTriggers";

  Ref<Transform> Wheel;  // where the tick triggers are; null: every tagged object

  void OnEnable() override;
  void LateUpdate() override;
  // A tick trigger came to overlap the pointer.
  void OnTriggerEnter2D(SceneObject& other);

  // Ticks heard since the wheel screen was built (tests, the autoplayer).
  int ticks() const { return ticks_; }

 private:
  std::vector<SceneObject*> Triggers() const;
  std::vector<Ref<SceneObject>> inside_;
  int ticks_ = 0;
};

}  // namespace wobble
