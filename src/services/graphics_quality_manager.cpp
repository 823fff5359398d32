/*
 * Turns one number into a set of renderer settings and keeps it in the preferences. Enabling
 * applies the stored value first, then sets the slider silently and starts listening, so a later
 * move runs through the same UpdateGraphicsQuality. Disabling ends the listening.
 */
#include "services/graphics_quality_manager.hpp"

#include <cmath>
#include <string>

#include "core/prefs_keys.hpp"
#include "platform/math/math.hpp"
#include "platform/render/quality.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"
#include "platform/ui/selectable.hpp"

namespace wobble {

namespace {
constexpr float kMaxShadowDistance = 70;
}  // namespace

void GraphicsQualityManager::OnEnable() {
  const float stored = Pref::GraphicsQualityValue.Get();
  UpdateGraphicsQuality(stored);
  if (ui::Slider* slider = Slider_.get()) {
    slider->SetValueWithoutNotify(stored);
    Ref<GraphicsQualityManager> self = this;
    listener_ = slider->onValueChanged.AddListener([self](float value) {
      if (self) self->UpdateGraphicsQuality(value);
    });
    // Remembers the slider actually subscribed to, so OnDisable removes the listener from that one
    // even if Slider_ has been pointed elsewhere.
    boundSlider_ = slider;
  }
}

void GraphicsQualityManager::OnDisable() {
  if (boundSlider_) boundSlider_->onValueChanged.RemoveListener(listener_);
  boundSlider_.reset();
}

void GraphicsQualityManager::UpdateGraphicsQuality(float value) {
  // NaN fails all the <= tests below and would land in the top tier, then be stored; infinities
  // are turned away too. The early return keeps the previous settings and preference.
  if (!std::isfinite(value)) {
    Logger::Info("graphics quality: refused a value that is not a number");
    return;
  }
  // The tiers are tested in this order, so each boundary value belongs to the lower tier.
  if (value <= 0.25f) {
    QualitySettings::SetAntiAliasing(0);
    QualitySettings::SetSoftParticles(false);
    QualitySettings::SetShadowResolution(ShadowResolution::kLow);
    QualitySettings::SetShadowCascades(0);
    QualitySettings::SetShadowDistance(0);
  } else if (value <= 0.5f) {
    // The shadow distance stays as the previous tier left it.
    QualitySettings::SetAntiAliasing(2);
    QualitySettings::SetSoftParticles(false);
    QualitySettings::SetShadowResolution(ShadowResolution::kMedium);
    QualitySettings::SetShadowCascades(20);
  } else if (value <= 0.75f) {
    QualitySettings::SetAntiAliasing(4);
    QualitySettings::SetSoftParticles(false);
    QualitySettings::SetShadowResolution(ShadowResolution::kHigh);
    QualitySettings::SetShadowCascades(2);
    // The distance follows the whole slider value, not the position within the tier: 0.6 gives 42
    // and, in the tier above, 0.9 gives 63.
    QualitySettings::SetShadowDistance(Math::Lerp(0, kMaxShadowDistance, value));
  } else {
    QualitySettings::SetAntiAliasing(4);
    QualitySettings::SetSoftParticles(true);
    QualitySettings::SetShadowResolution(ShadowResolution::kVeryHigh);
    QualitySettings::SetShadowCascades(4);
    QualitySettings::SetShadowDistance(Math::Lerp(0, kMaxShadowDistance, value));
  }
  // Saves the exact value rather than its tier, so the slider comes back where it was left.
  Pref::GraphicsQualityValue.Set(value);
}

WOBBLE_REGISTER_COMPONENT(GraphicsQualityManager, WOBBLE_FIELD(Slider_))

}  // namespace wobble
