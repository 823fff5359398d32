// The connectivity watch in the real scenes, with a scripted check that drops and restores the connection:
// in the menu, in a round (back to the menu, nothing stored twice), on the results screen (back to the menu
// with the tournament reset; what the results had settled stored once, the rest given up), during a
// rewarded video and during a change of scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.hpp"
#include "results/result_fixture.hpp"
#include "services/time_setters.hpp"

#include "ads/ads_manager.hpp"
#include "characters/velk_controller.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/device_utility.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "round/game_controller.hpp"
#include "round/gameplay_scene.hpp"
#include "services/internet_check.hpp"

namespace wobble {
namespace {

std::string Active() {
  return SceneManager::GetActiveScene().name();
}

bool PanelUp() {
  const InternetCheckAndReviewPop* w = InternetCheckAndReviewPop::Instance();
  return w && w->internetCreatedPanel;
}

// What a session has stored that a visit pays or counts. (The crowns are set up front so that the menu's
// first-run grant does not count here.)
struct Totals {
  int xp, coins, crowns, plays;
  static Totals Now() {
    return {Pref::TotalXp.Get(), Pref::TotalCoins.Get(), Pref::TotalCrowns.Get(), Pref::PlayCounts.Get()};
  }
  bool operator==(const Totals&) const = default;
};

void ExpectRunReset(const LevelManager& lm) {
  EXPECT_FALSE(lm.IsTournmentMode);
  EXPECT_FALSE(lm.IsSpecialLevel);
  EXPECT_FALSE(lm.LevelContinued);
  EXPECT_EQ(lm.levelIndex, 0);
  EXPECT_EQ(lm.SectionNumber, 1);
  EXPECT_EQ(lm.Results, (std::array<int, 3>{0, 0, 0}));
}

// The check as the watch runs it, every 5 s: the script flips, the panel follows within one period.
template <class Fixture>
class Watching : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    net = std::make_shared<ScriptedDeviceUtility>();
    DeviceUtility::SetProvider(net);
    AnalyticsRecorder::Default().Clear();
    Pref::TotalCrowns.Set(5);
    loaded_ = SceneManager::SubscribeSceneLoaded([this](Scene& s) { arrivals.push_back(s.name()); });
  }
  void TearDown() override {
    SceneManager::UnsubscribeSceneLoaded(loaded_);
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    DeviceUtility::SetProvider(std::make_shared<ScriptedDeviceUtility>());
    Time::SetTimeScale(1);
    Fixture::TearDown();
  }
  void Drop() {
    net->connected = false;
    ASSERT_TRUE(this->StepUntil([] { return PanelUp(); }, 400)) << "the panel within one period";
    EXPECT_EQ(Time::timeScale(), 0);
  }
  void Restore() {
    net->connected = true;
    ASSERT_TRUE(this->StepUntil([] { return !PanelUp(); }, 400));
  }
  // A tournament's second round under way, the connection lost, a change out to `scene` started, and the
  // connection back 10 frames later.
  void BackDuringAChangeOutOfARound(const char* scene) {
    GameController& gc = this->LoadLevel("Test-Level", [](LevelManager& lm) {
      lm.IsTournmentMode = true;
      lm.SectionNumber = 2;
      lm.Results = {1, 0, 0};
    });
    EnsureTransitionCanvas();
    gc.StartCounting();
    ASSERT_TRUE(this->StepUntil([&] { return gc.IsGameStarted; }, 600));
    Drop();
    ChangeScene(scene);
    this->Frames(10);
    net->connected = true;
    InternetCheckAndReviewPop::Instance()->CheckInternetAvailability();
    EXPECT_FALSE(PanelUp());
  }
  int Arrivals(const char* scene) const {
    return static_cast<int>(std::count(arrivals.begin(), arrivals.end(), scene));
  }

  std::shared_ptr<ScriptedDeviceUtility> net;
  std::vector<std::string> arrivals;

 private:
  int loaded_ = 0;
};

using ConnectivityScenarioTest = Watching<GameTest>;

TEST_F(ConnectivityScenarioTest, InTheMenuThePanelComesAndGoesAndTheMenuStays) {
  SceneManager::LoadScene("_MainMenu");
  Frames(30);
  ASSERT_NE(InternetCheckAndReviewPop::Instance(), nullptr) << "the menu makes the process's services";
  Drop();
  EXPECT_EQ(FramesSettingTimeBack(this->app, 60), 0);
  Restore();
  Frames(120);
  EXPECT_EQ(Active(), "_MainMenu");
  EXPECT_EQ(Arrivals("_MainMenu"), 1) << "not reloaded";
  EXPECT_EQ(Time::timeScale(), 1);
}

// A tournament's second round: the drop freezes the course; the return gives the round up for the menu,
// the tournament reset, with nothing of the round stored on the way or twice.
TEST_F(ConnectivityScenarioTest, InARoundTheReturnGoesBackToTheMenuWithNothingStoredTwice) {
  GameController& gc = LoadLevel("Test-Level", [](LevelManager& lm) {
    lm.IsTournmentMode = true;
    lm.SectionNumber = 2;
    lm.Results = {1, 0, 0};
    lm.levelIndex = 3;
  });
  EnsureTransitionCanvas();
  gc.StartCounting();
  ASSERT_TRUE(StepUntil([&] { return gc.IsGameStarted; }, 600));
  Frames(30);
  const Totals started = Totals::Now();

  Drop();
  const Vec3 at = gc._Player->Velk_Parts[0]->transform().position();
  EXPECT_EQ(FramesSettingTimeBack(this->app, 180), 0) << "the round stands still";
  EXPECT_EQ(gc._Player->Velk_Parts[0]->transform().position(), at);

  net->connected = true;
  ASSERT_TRUE(StepUntil([] { return !PanelUp(); }, 400));
  // Behind the cover nothing of the round goes on: game time holds until the menu is in.
  const double returned = Time::timeAsDouble();
  ASSERT_TRUE(StepUntil([] { return Active() == "_MainMenu"; }, 400));
  EXPECT_EQ(Time::timeAsDouble(), returned);
  Frames(120);
  EXPECT_EQ(Time::timeScale(), 1);
  ExpectRunReset(*LevelManager::Instance());
  EXPECT_EQ(Totals::Now(), started) << "the play was counted once, at the start; nothing paid";
  for (const AnalyticsEvent& e : AnalyticsRecorder::Default().Recorded())
    if (e.kind == AnalyticsEvent::Kind::Progression)
      EXPECT_EQ(e.status, ProgressionStatus::Start) << "the given-up round neither completes nor fails";
  EXPECT_EQ(Arrivals("_MainMenu"), 1);
}

// The results of a won tournament final, the connection lost at three moments and back at once.
enum class Moment { Podium, Wheel, CountUps };

struct ResultCase {
  const char* name;
  Moment at;
  bool earningsKept;  // the visit's XP and coins stored (once)
};

class ResultsConnectivityTest : public Watching<ResultTest>,
                                public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultsConnectivityTest, TheReturnGoesToTheMenuWithTheTournamentResetAndPaysOnce) {
  const ResultCase c = GetParam();
  ResultManager& rm = PrepareAndLoad({.tournament = true, .results = {1, 1, 1}, .position = 1});
  InternetCheckAndReviewPop& watch = *InternetCheckAndReviewPop::Create();
  const Totals before = Totals::Now();
  if (c.at != Moment::Podium) {
    ASSERT_TRUE(UntilWheel(rm));
    if (c.at == Moment::CountUps) {
      if (rm.step() != ResultManager::Step::Over) rm.SkipRewardClicked();
      ASSERT_TRUE(StepUntil([&] { return rm.step() == ResultManager::Step::Over; }, 60));
    }
  }
  ASSERT_FALSE(rm.earningsStored());
  const int xp = rm.levelXpCount, coins = rm.levelCoinsCount;
  net->connected = false;
  watch.CheckInternetAvailability();
  ASSERT_TRUE(PanelUp());
  Frames(120);
  EXPECT_FALSE(rm.earningsStored()) << "the visit waits under the panel";
  const Totals underPanel = Totals::Now();

  net->connected = true;
  watch.CheckInternetAvailability();
  ASSERT_TRUE(StepUntil([] { return Active() == "_MainMenu"; }, 60));
  ExpectRunReset(*LevelManager::Instance());
  const Totals arrived = Totals::Now();
  EXPECT_EQ(arrived.xp, underPanel.xp + (c.earningsKept ? xp : 0));
  EXPECT_EQ(arrived.coins, underPanel.coins + (c.earningsKept ? coins : 0));
  EXPECT_EQ(arrived.crowns, underPanel.crowns) << "the podium's crowns, if any, were stored before";
  if (c.earningsKept) EXPECT_GT(xp + coins, 0);
  EXPECT_GE(arrived.xp, before.xp);
  Frames(300);
  EXPECT_EQ(Totals::Now(), arrived) << "nothing stored again after the menu is in";
  EXPECT_EQ(Time::timeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Moments, ResultsConnectivityTest,
                         ::testing::Values(ResultCase{"podium", Moment::Podium, false},
                                           ResultCase{"wheel", Moment::Wheel, false},
                                           ResultCase{"countups", Moment::CountUps, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A video on screen holds game time itself: the panel coming and going under it leaves the video's hold
// alone, and the video's close leaves the panel's alone; the reward is paid once either way.
class VideoConnectivityTest : public ConnectivityScenarioTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VideoConnectivityTest, ThePanelAndAVideoEachKeepTheirHoldOnTime) {
  const bool backBeforeTheClose = GetParam();
  auto videos = std::make_shared<ScriptedRewardedVideo>();
  using Step = ScriptedRewardedVideo::Step;
  using On = ScriptedRewardedVideo::On;
  videos->ShowAs({Step{RewardedEvent::Opened, On::Main, 0.1}, Step{RewardedEvent::Earned, On::Main, 20},
                  Step{RewardedEvent::Closed, On::Main, 20.5}});
  RewardedVideo::SetProvider(videos);
  SceneManager::LoadScene("_MainMenu");
  Frames(2);
  AdsManager* ads = AdsManager::Instance();
  ASSERT_NE(ads, nullptr);
  ASSERT_TRUE(StepUntil([ads] { return ads->IsRewardedAvailableToShow.load(); }));
  int paid = 0;
  ads->IsRewardedAvailableToShow = false;
  ads->ShowRewardedAd([&paid](bool earned) { paid += earned ? 1 : 0; });
  ASSERT_TRUE(StepUntil([ads] { return static_cast<bool>(ads->Callback); }, 120));
  EXPECT_EQ(Time::timeScale(), 0) << "the video holds time";

  Drop();
  if (backBeforeTheClose) {
    Restore();
    Frames(10);
    EXPECT_EQ(Time::timeScale(), 0) << "the video is still up";
  }
  ASSERT_TRUE(StepUntil([&] { return paid > 0; }, 2400));
  Frames(90);
  EXPECT_EQ(Time::timeScale(), backBeforeTheClose ? 1 : 0) << "the panel holds until the return";
  if (!backBeforeTheClose) {
    Restore();
    Frames(2);
    EXPECT_EQ(Time::timeScale(), 1);
  }
  Frames(120);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(Active(), "_MainMenu");
  RewardedVideo::SetProvider(nullptr);
}

INSTANTIATE_TEST_SUITE_P(ReturnBeforeOrAfterTheClose, VideoConnectivityTest, ::testing::Bool());

// Lost while the menu's change into a round is covering: the round arrives frozen under the panel, and the
// return takes it back to the menu.
TEST_F(ConnectivityScenarioTest, LostDuringAChangeIntoARoundTheRoundArrivesFrozenAndIsGivenUp) {
  SceneManager::LoadScene("_MainMenu");
  Frames(30);
  EnsureTransitionCanvas();
  PlayLevelDirectly("Test-Level");
  ChangeScene("_GamePlay");
  Frames(30);
  net->connected = false;
  InternetCheckAndReviewPop::Instance()->CheckInternetAvailability();
  const double frozen = Time::timeAsDouble();
  ASSERT_TRUE(StepUntil([] { return LoadedRound() != nullptr; }, 600)) << "the change goes on in real time";
  Frames(60);
  EXPECT_EQ(Time::timeAsDouble(), frozen) << "the round's own set-up does not let time through";
  EXPECT_TRUE(PanelUp()) << "the panel came along";
  Restore();
  ASSERT_TRUE(StepUntil([] { return Active() == "_MainMenu"; }, 400));
  Frames(60);
  EXPECT_EQ(Arrivals("_MainMenu"), 2);
  EXPECT_EQ(Time::timeScale(), 1);
}

// Back while a change out of the round is already under way: that change lands, and only once.
TEST_F(ConnectivityScenarioTest, BackDuringAChangeAlreadyUnderWayLandsOnce) {
  BackDuringAChangeOutOfARound("_MainMenu");  // the pause screen's Menu, pressed before the panel came up
  ASSERT_TRUE(StepUntil([] { return Active() == "_MainMenu"; }, 400));
  Frames(240);
  EXPECT_EQ(Arrivals("_MainMenu"), 1);
  EXPECT_EQ(Time::timeScale(), 1);
  ExpectRunReset(*LevelManager::Instance());
}

// Back while the change into the results is under way: the results come in under the cover and the change
// on to the menu takes over that cover at once, instead of the results lifting it and standing there frozen
// in view until the menu pops in.
TEST_F(ConnectivityScenarioTest, BackDuringAChangeIntoTheResultsKeepsThemCoveredOnTheWayToTheMenu) {
  BackDuringAChangeOutOfARound("_Result");
  const TransitionCanvas* tc = TransitionCanvas::Instance();
  int onResults = 0, uncovered = 0, notLeaving = 0;
  for (int i = 0; i < 600 && Active() != "_MainMenu"; ++i) {
    Frames(1);
    if (Active() != "_Result") continue;
    ++onResults;
    uncovered += tc->coverAlpha() < 0.5f;
    notLeaving += !tc->leaving();
  }
  ASSERT_EQ(Active(), "_MainMenu");
  ASSERT_GT(onResults, 60) << "the change out takes its time";
  EXPECT_LE(uncovered, 12) << "no more than a blink of the frozen results";
  EXPECT_LE(notLeaving, 1) << "the change to the menu is under way from the results' first frame on";
  Frames(240);
  EXPECT_EQ(Arrivals("_MainMenu"), 1);
  EXPECT_EQ(Time::timeScale(), 1);
  ExpectRunReset(*LevelManager::Instance());
}

}  // namespace
}  // namespace wobble
