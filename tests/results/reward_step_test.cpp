// The reward step of the results scene: the wheel's segments, pictures and ticking, the reward
// screen's buttons and the rewarded video's no-video and failure paths, the section marks, the count-ups
// one value a frame, and the earnings stored exactly once, XP and coins in one transaction.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "result_fixture.hpp"

#include "ads/ads_manager.hpp"
#include "core/prefs_keys.hpp"
#include "core/xp_level.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/objects.hpp"
#include "platform/services/analytics.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/store_faults.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/selectable.hpp"
#include "results/coins_collection_animation.hpp"
#include "results/rewards.hpp"
#include "results/spin_wheel.hpp"

namespace wobble {
namespace {

class RewardStepTest : public ResultTest {
 protected:
  // The disc's turn now, in [0, 360).
  static float WheelAngle(ResultManager& rm) { return rm.SpinWheelImage->localEulerAngles().z; }
};

// The pay these three runs lead to is used throughout the tests below: 40 XP and 20 coins for the
// normal win, 10 and 5 for the loss, 120 and 60 for the tournament.
const RunSetup kNormalWin{.results = {1, 0, 0}, .position = 1};
const RunSetup kNormalLoss{.results = {-1, 0, 0}, .position = 14};
const RunSetup kTournamentWon{.tournament = true, .results = {1, 1, 1}, .position = 1, .finalists = 5};

// extra is what the wheel adds to the pay of 20 coins. X2 adds 20 for 40 in total, X3 adds 40 for
// 60, and the sack adds a flat 500 for 520; that total is the number on the reward screen.
TEST_F(RewardStepTest, EachSegmentPaysItsExtraCoinsWithItsPicture) {
  struct Row {
    int segment, extra;
    const char* picture;  // "" for none
  };
  const Row rows[] = {{0, 0, ""},       {1, 20, "X2"}, {2, 40, "X3"},
                      {3, 500, "Sack"}, {4, 40, "X3"}, {5, 20, "X2"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.segment);
    // LevelManager outlives the scene, so the one from the row before is destroyed before a new
    // run is prepared.
    if (LevelManager* lm = LevelManager::Instance()) DestroyImmediate(lm->gameObject());
    ResultManager& rm = PrepareAndLoad(kNormalWin);
    SpinTo(rm, row.segment);
    EXPECT_EQ(rm.levelCoinsCount, 20);
    EXPECT_EQ(rm.AditionalRewardCoins, row.extra);
    // Both sides are moved by half a degree because a wheel resting at 0 may read 359.99 or 0.01.
    // With the shift these become 0.49 and 0.51, both close to 0.5, where the plain readings would
    // lie a full turn apart.
    EXPECT_NEAR(std::fmod(WheelAngle(rm) + 0.5f, 360.0f), std::fmod(60.0f * row.segment, 360.0f) + 0.5f,
                0.05f)
        << "segment r under the pointer after a turn to r x 60";
    const std::string picture = row.picture;
    EXPECT_EQ(Shown(rm.X2), picture == "X2");
    EXPECT_EQ(Shown(rm.X3), picture == "X3");
    EXPECT_EQ(Shown(rm.Sack), picture == "Sack");
    // With nothing won the wheel's screen stays up and shows its own continue button; the other
    // segments replace it with the reward screen.
    if (row.segment == 0) {
      EXPECT_TRUE(Shown(rm.NoSpinRewardContinueBtn));
      EXPECT_FALSE(Shown(rm.RewardScreen));
      EXPECT_TRUE(Shown(rm.SpinWheelScreen));
    } else {
      EXPECT_TRUE(Shown(rm.RewardScreen));
      EXPECT_FALSE(Shown(rm.SpinWheelScreen));
      EXPECT_EQ(rm.SpinRewardCoinsText->text, std::to_string(20 + row.extra));
      for (const Ref<SceneObject>& c : rm.Confettis) EXPECT_TRUE(c->activeSelf());
    }
  }
}

TEST_F(RewardStepTest, ASeedReplaysTheSameSegment) {
  std::vector<int> drawn;
  for (int run = 0; run < 2; ++run) {
    if (LevelManager* lm = LevelManager::Instance()) DestroyImmediate(lm->gameObject());
    ResultManager& rm = PrepareAndLoad(kNormalWin);
    ASSERT_TRUE(UntilWheel(rm));
    // Seeded after the wait, since frames before the click may draw from the same shared generator
    // and would shift the wheel's number.
    Random::InitState(777);
    rm.SpinClicked();
    // wheelSegment is negative until the draw is made, so this stops as soon as the segment is
    // known, without waiting for the turn.
    ASSERT_TRUE(StepUntil([&] { return rm.wheelSegment >= 0; }));
    drawn.push_back(rm.wheelSegment);
  }
  EXPECT_EQ(drawn[0], drawn[1]);
}

TEST_F(RewardStepTest, TheWheelTurnsTenTimesAndMoreEasedAndTicksAsPegsPass) {
  ResultManager& rm = PrepareAndLoad(kNormalWin);
  ASSERT_TRUE(UntilWheel(rm));
  Random::InitState(SeedFor(4));
  rm.SpinClicked();
  // The click takes effect in the following frame, so one frame is stepped before the turn is
  // measured.
  Frames(1);
  ASSERT_EQ(rm.step(), ResultManager::Step::Turning);
  const auto* ticker = rm.SpinWheel->GetComponent<SpinWheel>();
  float last = WheelAngle(rm), turned = 0, firstQuarter = 0;
  for (int f = 0; f < 90; ++f) {  // the 1.5 s turn
    Frames(1);
    const float now = WheelAngle(rm);
    float d = now - last;
    // From 350 to 10 the difference is -340, and adding 360 gives the true 20. The limit is -1
    // rather than 0 so that a tiny backward rounding error is not taken for a whole turn. The
    // fastest frame turns about 67 degrees, 3840 / 90 times pi / 2, so no frame can hide a full
    // turn.
    if (d < -1) d += 360;  // a reading in [0, 360) wraps as the wheel turns on
    turned += d;
    // Holds the turn after 22 of the 90 frames. An even turn would have covered about 0.24 of the
    // way by then and an in-out sine about 0.14, so the limit of 0.2 below tells them apart.
    if (f < 22) firstQuarter = turned;
    last = now;
  }
  EXPECT_NEAR(turned, 3600 + 240, 2) << "the full way past 360, ending on segment 4";
  EXPECT_LT(firstQuarter, 0.2f * turned) << "in-out sine: slow at first";
  EXPECT_GE(ticker->ticks(), 6) << "pegs heard at the slow start and end";
}

// The pay of a won tournament is 60 coins, and character 30 raises it to 160 without touching the
// XP. The wheel multiplies the raised pay, so X3 on segment 2 offers 160 + 2 x 160 = 480.
TEST_F(RewardStepTest, TournamentInCharacter30PaysItsBonusBeforeTheWheel) {
  ResultManager& rm = PrepareAndLoad(
      {.tournament = true, .results = {1, 1, 1}, .position = 1, .playerSkin = 30, .finalists = 5});
  ASSERT_TRUE(UntilWheel(rm));
  EXPECT_EQ(rm.levelXpCount, 120);
  EXPECT_EQ(rm.levelCoinsCount, 160);
  EXPECT_EQ(rm.SpinWheelCoinsText->text, "160");
  SpinTo(rm, 2);
  EXPECT_EQ(rm.SpinRewardCoinsText->text, "480");
}

// The sack does not multiply: it adds its 500 to the tournament's pay of 60.
TEST_F(RewardStepTest, TheSackOfATournamentOffers560) {
  ResultManager& rm = PrepareAndLoad(kTournamentWon);
  SpinTo(rm, 3);
  EXPECT_EQ(rm.SpinRewardCoinsText->text, "560");
}

TEST_F(RewardStepTest, ALostNormalRoundNeverShowsTheWheel) {
  ResultManager& rm = PrepareAndLoad(kNormalLoss);
  bool wheelSeen = false;
  ASSERT_TRUE(StepUntil([&] {
    // Looked at on each step and remembered, because a screen that opened briefly and closed again
    // would be missed by a check at the end.
    wheelSeen = wheelSeen || Shown(rm.SpinWheelScreen) || Shown(rm.RewardScreen);
    return rm.onwardButtonsShown;
  }));
  Seconds(3);
  EXPECT_FALSE(wheelSeen);
  EXPECT_FALSE(rm.isSpinClicked);
  EXPECT_TRUE(Shown(rm.ResultStatsScreen));
  EXPECT_FALSE(Shown(rm.StepsObject)) << "the sections' marks are the tournament's";
  EXPECT_EQ(rm.LevelNameText->text, "DOOR RUSH");
  EXPECT_EQ(rm.levelXpCount, 10);
  EXPECT_EQ(rm.levelCoinsCount, 5);
  EXPECT_TRUE(Shown(rm.RetryNormalBtn));
  EXPECT_TRUE(Shown(rm.MenuBtn));
}

TEST_F(RewardStepTest, TheSpecialLevelIsNamedAndCleared) {
  LevelManager& lm = Prepare(kNormalLoss);
  // Set after Prepare and before Load, as the scene reads the flag when it names the level and
  // then clears it. lm can still be read afterwards because LevelManager is kept across the load.
  lm.IsSpecialLevel = true;
  ResultManager& rm = Load();
  Seconds(1);
  EXPECT_EQ(rm.LevelNameText->text, "Special Hex-a-tiles");
  EXPECT_FALSE(lm.IsSpecialLevel);
}

// A won normal round among the first five sends its level's complete event the first time only.
struct CompleteCase {
  const char* name;
  int levelIndex;
  bool sentBefore;
  bool sends;
  friend void PrintTo(const CompleteCase& c, std::ostream* os) { *os << c.name; }
};

class CompleteEventTest : public ResultTest, public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(CompleteEventTest, SentOnceForTheFirstFiveLevels) {
  const CompleteCase c = GetParam();
  // The preference with the event's own name is the mark that it was sent, so setting it stands
  // for an earlier win.
  if (c.sentBefore) Prefs::SetInt("DoorRushLevelComplete", 1);
  // The recorder is shared by the whole process, so events from earlier tests are dropped before
  // counting.
  AnalyticsRecorder::Default().Clear();
  // Only levelIndex varies. The level stays at RunSetup's DoorDash, so the event keeps the same
  // name even when the run stands at the fifth position.
  ResultManager& rm = PrepareAndLoad({.results = {1, 0, 0}, .position = 1, .levelIndex = c.levelIndex});
  ASSERT_TRUE(UntilWheel(rm));
  int sent = 0;
  for (const AnalyticsEvent& e : AnalyticsRecorder::Default().Recorded())
    sent += e.kind == AnalyticsEvent::Kind::Design && e.name == "DoorRushLevelComplete";
  EXPECT_EQ(sent, c.sends ? 1 : 0);
  EXPECT_EQ(Logger::CapturedContains("Index " + std::to_string(c.levelIndex)), c.sends);
  // The mark ends as 1 if the event was sent now or earlier, and stays 0 for the sixth level,
  // which sends nothing.
  EXPECT_EQ(Prefs::GetInt("DoorRushLevelComplete", 0), c.sends || c.sentBefore ? 1 : 0);
}

// Indexes 4 and 5 stand on either side of the limit: the fifth level still sends its event and the
// sixth does not.
INSTANTIATE_TEST_SUITE_P(Visits, CompleteEventTest,
                         ::testing::Values(CompleteCase{"FirstWin", 0, false, true},
                                           CompleteCase{"FifthLevel", 4, false, true},
                                           CompleteCase{"AgainAfterTheFirst", 0, true, false},
                                           CompleteCase{"SixthLevel", 5, false, false}));

TEST_F(RewardStepTest, DecliningThePrizeEndsTheStepWithThePayAlone) {
  ResultManager& rm = PrepareAndLoad(kNormalWin);
  // The sack is the largest prize, so a wrongly paid one would show plainly: 520 coins in place of
  // 20.
  SpinTo(rm, 3);
  EXPECT_FALSE(rm.onwardButtonsShown);
  // The reward screen's decline control.
  SceneObject* decline = Find("NoThanksBtn");
  ASSERT_NE(decline, nullptr);
  decline->GetComponent<ui::Button>()->onClick.Invoke();
  EXPECT_TRUE(rm.isRewardReceived);
  EXPECT_FALSE(Shown(rm.RewardScreen));
  EXPECT_TRUE(Shown(rm.ResultStatsScreen));
  ASSERT_TRUE(UntilOnward(rm));
  EXPECT_TRUE(Shown(rm.NormalContinueBtn));
  // The onward buttons come up before the count-ups end, so the totals are read only after a
  // further wait for the store.
  ASSERT_TRUE(UntilStored(rm));
  EXPECT_EQ(Pref::TotalCoins.Get(), 20);
  EXPECT_EQ(Pref::TotalXp.Get(), 40);
  EXPECT_FALSE(rm.IsRewarded);
}

TEST_F(RewardStepTest, RewardSkipClickedShowsTheStatsButDoesNotEndTheStep) {
  ResultManager& rm = PrepareAndLoad(kNormalWin);
  SpinTo(rm, 1);
  // Two methods with similar names differ here: RewardSkipClicked swaps the screens and leaves the
  // step waiting, while SkipRewardClicked, called below, ends it.
  rm.RewardSkipClicked();
  EXPECT_TRUE(Shown(rm.ResultStatsScreen));
  EXPECT_FALSE(Shown(rm.RewardScreen));
  // Gives the step a second in which it could wrongly go on, before checking that it still waits.
  Seconds(1);
  EXPECT_FALSE(rm.onwardButtonsShown);
  EXPECT_FALSE(rm.earningsStored());
  rm.SkipRewardClicked();
  EXPECT_TRUE(UntilOnward(rm));
}

TEST_F(RewardStepTest, AZeroPrizeGoesOnThroughTheWheelsContinue) {
  ResultManager& rm = PrepareAndLoad(kTournamentWon);
  SpinTo(rm, 0);
  EXPECT_EQ(rm.AditionalRewardCoins, 0);
  // Pressed through the button, so the scene's wiring is tested too; other tests call
  // ZeroRewardContinueClicked directly.
  rm.NoSpinRewardContinueBtn->GetComponent<ui::Button>()->onClick.Invoke();
  EXPECT_FALSE(Shown(rm.SpinWheelScreen));
  EXPECT_TRUE(Shown(rm.ResultStatsScreen));
  ASSERT_TRUE(UntilOnward(rm));
  EXPECT_TRUE(Shown(rm.TournamentContinueBtn));
  EXPECT_FALSE(Shown(rm.NormalContinueBtn));
  EXPECT_FALSE(Shown(rm.RetryNormalBtn));
}

TEST_F(RewardStepTest, WithTheVideoGateClosedCollectDoesNothing) {
  ResultManager& rm = PrepareAndLoad(kNormalWin);
  SpinTo(rm, 2);
  AdsManager* ads = AdsManager::Instance();
  ASSERT_NE(ads, nullptr);
  // Closed right before the press, so that nothing loaded earlier in the visit can have left the
  // gate open.
  ads->IsRewardedAvailableToShow = false;  // no video offered now
  Find("CollectRewardBtn")->GetComponent<ui::Button>()->onClick.Invoke();
  Seconds(1);
  EXPECT_TRUE(Shown(rm.RewardScreen));
  EXPECT_FALSE(rm.isRewardReceived);
  EXPECT_EQ(rm.levelCoinsCount, 20);
  EXPECT_FALSE(Logger::CapturedContains("Failed callbak here")) << "nothing was asked";
}

TEST_F(RewardStepTest, AFailedVideoLogsAndLeavesThePrizeUncollected) {
  ResultManager& rm = PrepareAndLoad(kNormalWin);
  SpinTo(rm, 2);
  AdsManager* ads = AdsManager::Instance();
  // The gate is forced open although the fixture's provider fails its loads, so the request goes
  // out and comes back refused.
  ads->IsRewardedAvailableToShow = true;  // offered, but no video can be shown: the answer is false
  rm.RewardedVideoClicked();
  EXPECT_FALSE(static_cast<bool>(ads->IsRewardedAvailableToShow)) << "the caller marks it unavailable";
  // The gate closes within the call itself, but the refusal may arrive some frames later, so the
  // log line is waited for.
  ASSERT_TRUE(StepUntil([] { return Logger::CapturedContains("\n\n\nFailed callbak here\n\n\n"); }, 600));
  Seconds(1);
  EXPECT_TRUE(Shown(rm.RewardScreen));
  EXPECT_FALSE(rm.IsRewarded);
  EXPECT_FALSE(rm.isRewardReceived);
  EXPECT_EQ(rm.levelCoinsCount, 20);
  // The player can still decline.
  rm.SkipRewardClicked();
  EXPECT_TRUE(UntilStored(rm));
  EXPECT_EQ(Pref::TotalCoins.Get(), 20);
}

TEST_F(RewardStepTest, SectionMarksTickCrossAndCrown) {
  // A result of 1 gives a tick, -1 a cross, and 0 no mark. Without a win in the final there is no
  // wheel, so the test waits straight for the onward buttons.
  ResultManager& rm =
      PrepareAndLoad({.tournament = true, .results = {1, -1, 0}, .position = 4, .finalists = 5});
  ASSERT_TRUE(UntilOnward(rm));
  // The marks grow to full size, so the scale of 1 is checked after a second.
  Seconds(1);
  EXPECT_TRUE(Shown(rm.StepsObject));
  EXPECT_EQ(rm.Steps[0]->sprite, rm.Tick);
  EXPECT_EQ(rm.Steps[1]->sprite, rm.Cross);
  EXPECT_FALSE(Shown(rm.Steps[2]->gameObject())) << "the final was not played";
  EXPECT_NEAR(rm.Steps[0]->transform().localScale().x, 1, 1e-4f);
  EXPECT_NEAR(rm.Steps[1]->transform().localScale().x, 1, 1e-4f);

  if (LevelManager* lm = LevelManager::Instance()) DestroyImmediate(lm->gameObject());
  ResultManager& won = PrepareAndLoad(kTournamentWon);
  SpinTo(won, 0);
  won.ZeroRewardContinueClicked();
  ASSERT_TRUE(UntilOnward(won));
  Seconds(1);
  // A win in the third section gets the crown where the first two get a tick.
  EXPECT_EQ(won.Steps[2]->sprite, won.Crown);
}

TEST_F(RewardStepTest, CountUpsShowOneValueAFrame) {
  ResultManager& rm = PrepareAndLoad(kTournamentWon);
  SpinTo(rm, 0);
  rm.ZeroRewardContinueClicked();
  std::vector<std::string> xp, coins;
  // Runs until the pay is stored, with 200 frames as the limit if that does not happen. The texts
  // are read after the frame has been stepped, so an entry is what that frame showed.
  for (int f = 0; f < 200 && !rm.earningsStored(); ++f) {
    Frames(1);
    if (!rm.onwardButtonsShown) continue;
    xp.push_back(rm.ResultXpText->text);
    coins.push_back(rm.ResultCoinsText->text);
  }
  ASSERT_TRUE(rm.earningsStored());
  // Each value for one frame, in order, after the section marks.
  std::vector<std::string> xpShown, coinsShown;
  // Drops the \"0\" shown before counting starts and joins repeats, which leaves the order of the
  // values; how long one stays is checked separately through firstXp.
  for (size_t i = 0; i < xp.size(); ++i)
    if (xp[i] != "0" && (xpShown.empty() || xpShown.back() != xp[i])) xpShown.push_back(xp[i]);
  for (size_t i = 0; i < coins.size(); ++i)
    if (coins[i] != "0" && (coinsShown.empty() || coinsShown.back() != coins[i]))
      coinsShown.push_back(coins[i]);
  // XP climbs by 25 and the last step is cut to the total, so 100 is followed by 120 and not 125.
  // Coins climb by 10 and meet 60 exactly.
  EXPECT_EQ(xpShown, (std::vector<std::string>{"25", "50", "75", "100", "120"}));
  EXPECT_EQ(coinsShown, (std::vector<std::string>{"10", "20", "30", "40", "50", "60"}));
  const auto firstXp = std::find(xp.begin(), xp.end(), "25") - xp.begin();
  EXPECT_EQ(xp[firstXp + 1], "50") << "one frame each";
  // Four frames after 25 the text must be 120, so the values between had one frame each.
  EXPECT_EQ(xp[firstXp + 4], "120");
  EXPECT_EQ(Pref::TotalXp.Get(), 120);
  EXPECT_EQ(Pref::TotalCoins.Get(), 60);
}

TEST_F(RewardStepTest, TheCountUpsEndStoresOnceAndASecondCollectChangesNothing) {
  // Starting totals other than zero show that the pay is added and not written over them: 1000 +
  // 10 = 1010 and 7 + 5 = 12.
  Pref::TotalXp.Set(1000);
  Pref::TotalCoins.Set(7);
  ResultManager& rm = PrepareAndLoad(kNormalLoss);
  ASSERT_TRUE(UntilStored(rm));
  EXPECT_EQ(Pref::TotalXp.Get(), 1010);
  EXPECT_EQ(Pref::TotalCoins.Get(), 12);
  Seconds(2);
  // The pay is already stored by now, so collecting refreshes the totals on screen and adds
  // nothing, here and again on the second call.
  rm.CollectReward();
  EXPECT_TRUE(rm.IsCollected);
  EXPECT_EQ(rm.CoinsText->text, "12");
  EXPECT_EQ(rm.XPlevelText->text, std::to_string(XpLevelOf(1010).level));
  rm.CollectReward();
  Seconds(2);
  EXPECT_EQ(Pref::TotalXp.Get(), 1010);
  EXPECT_EQ(Pref::TotalCoins.Get(), 12);
}

TEST_F(RewardStepTest, AnOnwardButtonDuringTheCountUpsStoresThePayOnce) {
  ResultManager& rm = PrepareAndLoad(kTournamentWon);
  SpinTo(rm, 0);
  rm.ZeroRewardContinueClicked();
  ASSERT_TRUE(UntilOnward(rm));
  // The test needs the short stretch in which the buttons are up and the count-ups still run;
  // without it the press would find the pay already stored.
  ASSERT_FALSE(rm.earningsStored());
  rm.MenuBtn->GetComponent<ui::Button>()->onClick.Invoke();
  EXPECT_TRUE(rm.earningsStored()) << "pressed before the count-ups ended";
  EXPECT_EQ(Pref::TotalXp.Get(), 120);
  EXPECT_EQ(Pref::TotalCoins.Get(), 60);
  EXPECT_TRUE(rm.XpCollect->enabled()) << "the bursts fly";
  EXPECT_TRUE(rm.CoinsCollect->enabled());
  // Five XP values and six coin values at a frame each end well within 30 frames, so a second
  // store at their end would be seen.
  Frames(30);  // the count-ups run out: they only animate now
  EXPECT_EQ(Pref::TotalXp.Get(), 120);
  EXPECT_EQ(Pref::TotalCoins.Get(), 60);
  // Long enough for the delay to run out, so the totals are read once more after the change of
  // scene.
  Seconds(2);
  EXPECT_EQ(ActiveScene(), "_MainMenu");
  EXPECT_EQ(Pref::TotalXp.Get(), 120);
  EXPECT_EQ(Pref::TotalCoins.Get(), 60);
}

TEST_F(RewardStepTest, OnwardButtonsDoNothingBeforeTheStepShowsThem) {
  ResultManager& rm = PrepareAndLoad(kNormalWin);
  ASSERT_TRUE(UntilWheel(rm));
  // The handlers are called directly, since their buttons are hidden while the wheel waits. Two
  // seconds is longer than the delay before a scene change, so a call that got through would have
  // left the scene.
  rm.ToMenu();
  rm.ContinueNormalLevel();
  rm.ContinueNormalRetryLevel();
  rm.ContinueTournament();
  Seconds(2);
  EXPECT_EQ(ActiveScene(), "_Result");
  EXPECT_FALSE(rm.IsCollected);
  EXPECT_FALSE(rm.earningsStored());
  EXPECT_EQ(Pref::TotalCoins.Get(), 0);
}

TEST_F(RewardStepTest, TheVisitsXpAndCoinsLandInOneTransaction) {
  // One folder per process: other checkouts on the machine may run this test at the same moment.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("wobble_results_transaction-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "prefs.db";
  // The first pass refuses the coins and expects the XP to be held back with them. The second,
  // with nothing refused, shows that the same visit does store both.
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse);
    Prefs::Reset(file);
    // Both zeros are written before the refusal is set up, so they go into the file and are what a
    // refused visit must leave there.
    Pref::TotalXp.Set(0);
    Pref::TotalCoins.Set(0);
    if (refuse) storetest::RefuseWritesOf(file, "TotalCoins");
    if (LevelManager* lm = LevelManager::Instance()) DestroyImmediate(lm->gameObject());
    ResultManager& rm = PrepareAndLoad(kNormalLoss);
    ASSERT_TRUE(UntilStored(rm));
    // This has to come before writes are allowed again: closing the store retries the pending
    // pair, and with the refusal lifted first the retry would succeed and the pass would find 10
    // and 5.
    Prefs::Reset(file);  // what a later start would read (closing tries the kept group once more)
    storetest::AllowAllWrites(file);
    EXPECT_EQ(Pref::TotalXp.Get(), refuse ? 0 : 10) << "both or neither";
    EXPECT_EQ(Pref::TotalCoins.Get(), refuse ? 0 : 5);
  }
  // Moves the preferences off the file before its folder is removed.
  Prefs::UseMemoryOnly();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wobble
