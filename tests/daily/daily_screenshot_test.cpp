// What a player sees of the calendar, drawn for real over the menu: the waiting day white with its yellow
// border and the bubble above it, the claimed days darkened and ticked; after the claim the close button.
// Set WOBBLE_SCREENSHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "screenshot_fixture.hpp"

#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "daily/daily_reward_system.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/runtime/wall_clock.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "services/internet_check.hpp"

namespace wobble {
namespace {

class DailyScreenshotTest : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    if (!Open(960, 540)) GTEST_SKIP() << "no GL context";
    clock = std::make_shared<ManualWallClock>(*Clock::ParseIso8601("2026-12-26T08:00:00+01:00"), 3600);
    Clock::Install(clock);
  }
  void TearDown() override {
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    Clock::Install(nullptr);
    if (auto* watch = InternetCheckAndReviewPop::Instance()) watch->IsDailyRewardClosed = false;
    ScreenshotTest::TearDown();
  }
  std::shared_ptr<ManualWallClock> clock;
};

TEST_F(DailyScreenshotTest, TheWaitingDayStandsOutAndTheClaimedOnesAreTicked) {
  Pref::DailyRewardDay.Set(3);
  Pref::DailyRewardTime.Set(Clock::LocalIso8601(clock->Now() - std::chrono::hours(21)));
  EnsureTransitionCanvas();
  IdleLevelManager(100);
  SceneManager::LoadScene("_MainMenu");
  ASSERT_TRUE(StepUntil([] { return DailyRewardSystem::Instance() != nullptr; }, 120)) << "opened on entry";
  Frames(40);
  // Day 3 is the third of seven cards across the middle; the bubble sits on its top edge.
  const Picture waiting = Shot("daily-waiting.png");
  EXPECT_GT(waiting.Share(0.36f, 0.55f, 0.43f, 0.72f, 255, 255, 255, 12), 0.45)
      << "the waiting day's white card";
  EXPECT_GT(waiting.Share(0.34f, 0.5f, 0.45f, 0.76f, 255, 199, 41, 50), 0.06) << "its yellow border";
  EXPECT_GT(waiting.Share(0.33f, 0.43f, 0.46f, 0.49f, 255, 199, 41, 50), 0.3) << "the bubble";
  EXPECT_LT(waiting.Share(0.15f, 0.55f, 0.21f, 0.72f, 255, 255, 255, 40), 0.05) << "day 1 darkened";
  EXPECT_GT(waiting.Share(0.15f, 0.55f, 0.21f, 0.72f, 89, 209, 92, 60), 0.05) << "and ticked";
  // The close button's dark cross sits on the card's top right corner.
  EXPECT_LT(waiting.Share(0.875f, 0.213f, 0.9f, 0.26f, 33, 31, 56, 40), 0.02) << "no close button yet";

  DailyRewardSystem::Instance()->UI_OnRewardBtn(3);
  Frames(30);
  const Picture claimed = Shot("daily-claimed.png");
  EXPECT_LT(claimed.Share(0.36f, 0.55f, 0.43f, 0.72f, 255, 255, 255, 12), 0.1) << "day 3 darkened now";
  EXPECT_GT(claimed.Share(0.47f, 0.55f, 0.55f, 0.72f, 255, 255, 255, 12), 0.45) << "day 4 is the white one";
  EXPECT_GT(claimed.Share(0.875f, 0.213f, 0.9f, 0.26f, 33, 31, 56, 40), 0.05) << "the close button's cross";
}

}  // namespace
}  // namespace wobble
