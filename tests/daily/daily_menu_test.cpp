// The calendar in the main menu, tapped as a player taps: it opens by itself on entry while a day waits, pays
// into the menu's counters, closes with its button (or Back once a claim is made), and after the player
// closed it the gift button is the way back in.
#include <gtest/gtest.h>

#include <string>

#include "daily_fixture.hpp"

#include "core/level_manager.hpp"
#include "devtools/ui_taps.hpp"
#include "flow/transition_canvas.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_loader.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/selectable.hpp"
#include "services/mobile_notification_manager.hpp"

namespace wobble {
namespace {

class DailyMenuTest : public DailyTest {
 protected:
  void TearDown() override {
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    DailyTest::TearDown();
  }
  MainMenuController& Enter(bool tournament = false) {
    EnsureTransitionCanvas();
    IdleLevelManager(100, tournament);
    ChangeScene("_MainMenu");
    StepUntil(
        [] {
          const TransitionCanvas* tc = TransitionCanvas::Instance();
          return MainMenuController::Instance() && tc && !tc->leaving() && tc->coverAlpha() == 0;
        },
        900);
    MainMenuController* mc = MainMenuController::Instance();
    if (!mc) throw std::runtime_error("no MainMenuController in _MainMenu");
    return *mc;
  }
  // A tap on what the player sees of that object, then a few frames.
  bool TapOn(SceneObject* o) {
    ui::Button* b = o ? ShownButton(o) : nullptr;
    if (!b) return false;
    Tap(*b);
    Frames(3);
    return true;
  }
  static std::string Label(const std::vector<Ref<ui::Label>>& labels) {
    return labels.empty() || !labels[0] ? "" : labels[0]->text;
  }
  // A claim of day 1 made 20 hours ago.
  void DayTwoDue() {
    Pref::Skins.Set(36, 1);
    Pref::DailyRewardDay.Set(2);
    Pref::DailyRewardTime.Set(Clock::LocalIso8601(clock->now - std::chrono::hours(20)));
  }
};

TEST_F(DailyMenuTest, AWaitingDayOpensOnEntryPaysIntoTheCountersAndTheGiftButtonReopensItOnceClosed) {
  DayTwoDue();
  MainMenuController& mc = Enter();
  ASSERT_TRUE(StepUntil([] { return DailyRewardSystem::Instance() != nullptr; }, 30)) << "opened on entry";
  DailyRewardSystem* p = DailyRewardSystem::Instance();
  const int crowns = Pref::TotalCrowns.Get();
  ASSERT_NE(MobileNotificationManager::Instance(), nullptr);
  EXPECT_EQ(Pref::NotifAuthRequested.Get(), 0);

  EXPECT_FALSE(TapOn(p->closeBtn.get())) << "no close button while the day waits";
  ui::BackKey::Press();
  Frames(2);
  ASSERT_NE(DailyRewardSystem::Instance(), nullptr) << "nor does Back close it";
  ASSERT_TRUE(TapOn(p->dailyRewardDays[1].dayBtn->gameObject()));
  EXPECT_EQ(Pref::TotalCrowns.Get(), crowns + 4);
  EXPECT_EQ(Label(mc.CrownCount), std::to_string(crowns + 4)) << "the menu's counter follows";
  EXPECT_EQ(Pref::NotifAuthRequested.Get(), 1) << "day 2 asks for reminders once";
  EXPECT_EQ(Pref::DailyRewardDay.Get(), 3);

  ASSERT_TRUE(TapOn(p->closeBtn.get()));
  EXPECT_EQ(DailyRewardSystem::Instance(), nullptr) << "closed and destroyed";
  ASSERT_NE(InternetCheckAndReviewPop::Instance(), nullptr);
  EXPECT_TRUE(InternetCheckAndReviewPop::Instance()->IsDailyRewardClosed);

  // The next day on the next visit: the player closed it, so it waits for the gift button.
  clock->now += std::chrono::hours(20);
  Enter();
  Frames(10);
  EXPECT_EQ(DailyRewardSystem::Instance(), nullptr);
  ASSERT_TRUE(TapOn(Find("DailyReward")));
  ASSERT_TRUE(StepUntil([] { return DailyRewardSystem::Instance() != nullptr; }, 30));
  p = DailyRewardSystem::Instance();
  const int coins = Pref::TotalCoins.Get();
  ASSERT_TRUE(TapOn(p->dailyRewardDays[2].dayBtn->gameObject()));
  EXPECT_EQ(Label(MainMenuController::Instance()->CoinsText), std::to_string(coins + 750));
  EXPECT_TRUE(ui::BackKey::Press()) << "Back closes it once nothing waits";
  Frames(2);
  EXPECT_EQ(DailyRewardSystem::Instance(), nullptr);
}

TEST_F(DailyMenuTest, ATournamentsReturnToTheMenuOpensNoCalendar) {
  DayTwoDue();
  Pref::TotalCrowns.Set(5);
  Enter(/*tournament=*/true);
  Frames(10);
  EXPECT_EQ(DailyRewardSystem::Instance(), nullptr);
  EXPECT_EQ(Pref::DailyRewardDay.Get(), 2);
}

TEST_F(DailyMenuTest, AFreshInstallOpensNothingOnEntryButTheGiftButtonPaysDayOneAtOnce) {
  Enter();
  Frames(10);
  EXPECT_EQ(DailyRewardSystem::Instance(), nullptr) << "the first look only stores the time";
  ASSERT_TRUE(TapOn(Find("DailyReward")));
  ASSERT_TRUE(StepUntil([] { return DailyRewardSystem::Instance() != nullptr; }, 30));
  ASSERT_TRUE(TapOn(DailyRewardSystem::Instance()->dailyRewardDays[0].dayBtn->gameObject()));
  EXPECT_EQ(Pref::Skins.Get(36), 1);
  EXPECT_EQ(Pref::DailyRewardDay.Get(), 2);
}

TEST_F(DailyMenuTest, ACalendarArrivingAfterTheChoiceOfARoundNeverCoversTheTapToStart) {
  MainMenuController& mc = Enter();
  OpenDailyRewardPanel();  // its template arrives in a later frame
  mc.PlayNormalLevel(0);
  ASSERT_TRUE(StepUntil([] { return !Templates::IsLoading(DailyRewardSystem::kTemplateKey); }, 300));
  Frames(3);
  EXPECT_EQ(DailyRewardSystem::Instance(), nullptr);
  EXPECT_TRUE(mc.LevelSelected);
}

TEST_F(DailyMenuTest, ACalendarArrivingAfterItsMenuIsGoneIsNeverBuilt) {
  MainMenuController& mc = Enter();
  OpenDailyRewardPanel();
  DestroyImmediate(mc.gameObject());  // the menu leaves before the template arrives
  ASSERT_TRUE(StepUntil([] { return !Templates::IsLoading(DailyRewardSystem::kTemplateKey); }, 300));
  Frames(3);
  EXPECT_EQ(DailyRewardSystem::Instance(), nullptr) << "a panel built over whatever came next";
  EXPECT_EQ(FindObjectsOfType<DailyRewardSystem>().size(), 0u);
}

}  // namespace
}  // namespace wobble
