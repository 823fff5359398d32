// The vibration switch and the three strengths, and the one-per-process rule.
#include <gtest/gtest.h>

#include <vector>

#include "core/prefs_keys.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/haptics.hpp"
#include "platform/store/preference_store.hpp"
#include "services/haptics_manager.hpp"

namespace wobble {
namespace {

// Checks that the three haptic calls send their fixed durations only while the stored switch is
// on, and that one manager survives for the whole process. The tests call the manager directly and
// read back what DeviceHaptics recorded, in call order. Preferences and recorded requests are
// static, so both are reset before each test.
constexpr float kDt = 1.0f / 60.0f;

class HapticsManagerTest : public ::testing::Test {
 protected:
  // The scene registration is static too, so it is done once for the suite and not before each
  // test.
  static void SetUpTestSuite() {
    SceneManager::Register("HapticsManagerTestScene", 81, [](Scene&) { SceneObject::Create("Floor"); });
  }
  void SetUp() override {
    Prefs::UseMemoryOnly();
    Logger::SetEcho(false);
    DeviceHaptics::ClearRequests();
  }
  void TearDown() override { Logger::SetEcho(true); }
  static HapticsManager* Make(const char* name = "HapticsManager") {
    return SceneObject::Create(name)->AddComponent<HapticsManager>();
  }
  static std::vector<int> Sent() {
    std::vector<int> ms;
    for (const HapticRequest& r : DeviceHaptics::Requests()) ms.push_back(r.milliseconds);
    return ms;
  }
  static void AllThree(HapticsManager& h) {
    h.DoHaptics_Short();
    h.DoHaptics_Medium();
    h.DoHaptics_Heavy();
  }
  App app;
};

TEST_F(HapticsManagerTest, OnByDefaultSendingTwentyThirtyFiveAndFifty) {
  HapticsManager* h = Make();
  EXPECT_TRUE(h->isVibrationOn());
  AllThree(*h);
  EXPECT_EQ(Sent(), (std::vector<int>{20, 35, 50}));
}

TEST_F(HapticsManagerTest, SwitchIsObeyedAtEachCall) {
  HapticsManager* h = Make();
  struct Case {
    int stored;
    bool on;
  };
  // Only a stored 1 means on; the 2 shows that the switch is not a test for nonzero.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.stored);
    DeviceHaptics::ClearRequests();
    Pref::IsVibrationOn.Set(c.stored);
    EXPECT_EQ(h->isVibrationOn(), c.on);
    AllThree(*h);
    const std::vector<int> expected = c.on ? std::vector<int>{20, 35, 50} : std::vector<int>{};
    EXPECT_EQ(Sent(), expected) << "nothing reaches the device when off";
  }
}

TEST_F(HapticsManagerTest, ASecondCopyDestroysItselfAndTheFirstSurvivesASceneChange) {
  HapticsManager* first = Make();
  // A Ref turns false once its object is destroyed, where a plain pointer would dangle. It is
  // taken before any frame runs, while the second copy can still be reached.
  Ref<SceneObject> second = Make("HapticsManager copy")->gameObject();
  EXPECT_EQ(HapticsManager::instance(), first);
  SceneManager::LoadScene("HapticsManagerTestScene");
  app.Step(kDt);
  app.Step(kDt);
  EXPECT_FALSE(second);
  ASSERT_EQ(HapticsManager::instance(), first);
  // Being in the persistent scene is what keeps the first manager alive when LoadScene replaces
  // the active one.
  EXPECT_EQ(first->gameObject()->scene(), &SceneManager::PersistentScene());
}

}  // namespace
}  // namespace wobble
