// The four quality tiers and their boundaries, the stored value, and the slider binding.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "core/prefs_keys.hpp"
#include "platform/render/quality.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/selectable.hpp"
#include "services/graphics_quality_manager.hpp"

namespace wobble {
namespace {

// Checks how one slider value becomes a full set of global quality settings and a stored
// preference. Each test builds a manager on a scene object, feeds it values directly, from the
// store or through a slider, and compares QualitySettings with an expected Tier. The settings, the
// preferences and the log are static state that outlives a test, so the fixture switches to
// in-memory preferences first, and a case that relies on an earlier shadow distance has to set
// that distance up itself.
struct Tier {
  int antiAliasing;
  bool softParticles;
  ShadowResolution resolution;
  int cascades;
  float distance;
};

void ExpectTier(const Tier& t) {
  EXPECT_EQ(QualitySettings::antiAliasing(), t.antiAliasing);
  EXPECT_EQ(QualitySettings::softParticles(), t.softParticles);
  EXPECT_EQ(QualitySettings::shadowResolution(), t.resolution);
  EXPECT_EQ(QualitySettings::shadowCascades(), t.cascades);
  // In the top two tiers the expected distance is 70 times the value, for example 0.76 gives 53.2,
  // so it is compared with room for rounding.
  EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), t.distance);
}

class GraphicsQualityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::UseMemoryOnly();
    Logger::SetEcho(false);
    Logger::ClearCapture();
  }
  void TearDown() override { Logger::SetEcho(true); }
  App app;
};

TEST_F(GraphicsQualityTest, TiersAtTheirBoundariesAndTheSecondKeepsTheShadowDistance) {
  auto* gq = SceneObject::Create("Quality")->AddComponent<GraphicsQualityManager>();
  // Applied in this order, so each second-tier value follows a tier that set a distance of its own.
  struct Case {
    float value;
    Tier tier;
  };
  // A value on a boundary belongs to the tier below it: 0.25, 0.5 and 0.75 stay down, while 0.26
  // and 0.76 go up. The lowest tier has a fixed distance of 0, so 0.25 does not give 17.5.
  const Case cases[] = {
      {0.9f, {4, true, ShadowResolution::kVeryHigh, 4, 63}},
      {0.26f, {2, false, ShadowResolution::kMedium, 20, 63}},
      {0.6f, {4, false, ShadowResolution::kHigh, 2, 42}},
      {0.5f, {2, false, ShadowResolution::kMedium, 20, 42}},
      {0.0f, {0, false, ShadowResolution::kLow, 0, 0}},
      {0.25f, {0, false, ShadowResolution::kLow, 0, 0}},
      {0.75f, {4, false, ShadowResolution::kHigh, 2, 52.5f}},
      {0.76f, {4, true, ShadowResolution::kVeryHigh, 4, 53.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    gq->UpdateGraphicsQuality(c.value);
    ExpectTier(c.tier);
    EXPECT_FLOAT_EQ(Pref::GraphicsQualityValue.Get(), c.value);
  }
}

TEST_F(GraphicsQualityTest, ANonNumberIsRefusedAndChangesNothing) {
  auto* gq = SceneObject::Create("Quality")->AddComponent<GraphicsQualityManager>();
  gq->UpdateGraphicsQuality(0.9f);
  // Every ordered comparison with NaN is false, so a chain of thresholds alone would fall through
  // to its last branch. The 0.9 applied before it makes such a change visible in both the settings
  // and the store.
  gq->UpdateGraphicsQuality(std::numeric_limits<float>::quiet_NaN());
  ExpectTier({4, true, ShadowResolution::kVeryHigh, 4, 63});
  EXPECT_FLOAT_EQ(Pref::GraphicsQualityValue.Get(), 0.9f);
  EXPECT_TRUE(Logger::CapturedContains("graphics quality"));
}

// Enabling applies the stored value (0.5 when absent) and shows it on the slider without calling back.
TEST_F(GraphicsQualityTest, EnablingAppliesTheStoredValueAndTheSliderDrivesIt) {
  struct Case {
    std::optional<float> stored;
    float shown;
    Tier tier;
  };
  const Case cases[] = {
      {std::nullopt, 0.5f, {2, false, ShadowResolution::kMedium, 20, 0}},
      {0.8f, 0.8f, {4, true, ShadowResolution::kVeryHigh, 4, 56}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Prefs::UseMemoryOnly();
    QualitySettings::ResetToDefaults();
    // With nothing stored, 0.5 selects the tier that keeps the current distance, so a known 0 is
    // put in place for the first case to find.
    QualitySettings::SetShadowDistance(0);
    if (c.stored) Pref::GraphicsQualityValue.Set(*c.stored);

    SceneObject* panel = SceneObject::Create("Settings");
    // The panel stays inactive until Slider_ is assigned, because enabling is the moment the
    // manager reads the store and connects to the slider.
    panel->SetActive(false);
    auto* slider = SceneObject::Create("QualitySlider", &panel->transform())->AddComponent<ui::Slider>();
    int notices = 0;
    slider->onValueChanged.AddListener([&](float) { ++notices; });
    auto* gq = panel->AddComponent<GraphicsQualityManager>();
    gq->Slider_ = slider;
    panel->SetActive(true);
    ExpectTier(c.tier);
    EXPECT_FLOAT_EQ(slider->value(), c.shown);
    EXPECT_EQ(notices, 0);

    slider->SetValue(0.1f);
    ExpectTier({0, false, ShadowResolution::kLow, 0, 0});
    EXPECT_FLOAT_EQ(Pref::GraphicsQualityValue.Get(), 0.1f);

    panel->SetActive(false);
    // The slider still takes the value, but 0.95 would mean antialiasing 4 and a new stored value
    // if the manager were still connected.
    slider->SetValue(0.95f);
    EXPECT_EQ(QualitySettings::antiAliasing(), 0) << "a disabled manager no longer listens";
    EXPECT_FLOAT_EQ(Pref::GraphicsQualityValue.Get(), 0.1f);
    DestroyImmediate(panel);
  }
}

TEST_F(GraphicsQualityTest, WorksWithoutASlider) {
  Pref::GraphicsQualityValue.Set(0.3f);
  // No frame is stepped: on an active object the stored 0.3 is applied as soon as the component is
  // added.
  SceneObject::Create("Quality")->AddComponent<GraphicsQualityManager>();
  EXPECT_EQ(QualitySettings::shadowCascades(), 20);
  EXPECT_FLOAT_EQ(Pref::GraphicsQualityValue.Get(), 0.3f);
}

}  // namespace
}  // namespace wobble
