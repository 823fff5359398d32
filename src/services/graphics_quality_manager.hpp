#pragma once
// The quality slider: maps a value in 0..1 onto the renderer's anti-aliasing, soft particles and shadows
// in four tiers, and remembers it.
#include "platform/scene/component.hpp"

namespace wobble {

namespace ui {
class Slider;
}

class GraphicsQualityManager : public Component {
 public:
  Ref<ui::Slider> Slider_;  // optional; moving it calls UpdateGraphicsQuality

  // Applies the stored value and shows it on the slider (without calling back).
  void OnEnable() override;
  void OnDisable() override;

  // Applies the tier of value, then stores value under "GraphicsQualityValue". A value that is not a
  // number is refused with one log line.
  void UpdateGraphicsQuality(float value);

 private:
  Ref<ui::Slider> boundSlider_;
  int listener_ = 0;
};

}  // namespace wobble
