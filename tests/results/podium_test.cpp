// The results podium: the scene's set-up, the falling crowd of real ragdolls landing on the set,
// the stands rising with their places, names, flags and dances, the player's own stand, and what a placing
// earns in crowns and level completion.
#include <gtest/gtest.h>

#include <array>

#include "result_fixture.hpp"

#include "characters/id_card.hpp"
#include "characters/positional_dance_trigger.hpp"
#include "characters/velk_controller.hpp"
#include "core/prefs_keys.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/services/haptics.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/world_label.hpp"
#include "results/rewards.hpp"

namespace wobble {
namespace {

// Stands 0 to 2 hold places 1 to 3. Stand 3 takes a player who lost a normal round or missed a
// tournament's top three, stand 4 one who passed a normal round below third, such as 7th. An index
// outside the list throws.
IdCard& Card(ResultManager& rm, int stand) {
  return *rm.PositionalCharecters.at(stand)->GetComponent<IdCard>();
}
// Two values have a meaning of their own in these tests: 1 is the dance when none was chosen, and
// -10 is the losing gesture.
int DanceOf(ResultManager& rm, int stand) {
  return rm.PositionalCharecters.at(stand)->GetComponent<PositionalDanceTrigger>()->danceIndex();
}
// The height is that of the character's parent, which carries it up: local y is -10 while lowered
// and 0 once risen.
float StandHeight(ResultManager& rm, int stand) {
  return rm.PositionalCharecters.at(stand)->transform().parent()->localPosition().y;
}

class PodiumTest : public ResultTest {};

TEST_F(PodiumTest, SetUpRestoresATriedCharacterAndShowsTheTotals) {
  // The totals and the skin are stored before Load, because the scene's set-up reads them. 44 is
  // the skin being tried and 5 the one that must come back.
  Pref::TotalXp.Set(530);
  Pref::TotalCoins.Set(1234);
  Pref::SelectedSkin.Set(44);
  LevelManager& lm = Prepare({.results = {1, 0, 0}, .position = 1});
  lm.IsCharecterTryingOnce = true;
  lm.OriginalSelectedCharecter = 5;
  // Set after Prepare, which has just put it to 1; without this the later check for 1 would prove
  // nothing.
  lm.SectionNumber = 3;
  ResultManager& rm = Load();
  EXPECT_FALSE(lm.IsCharecterTryingOnce);
  EXPECT_EQ(Pref::SelectedSkin.Get(), 5);
  EXPECT_EQ(rm.XPlevelText->text, "10");
  EXPECT_NEAR(rm.XpBar->fillAmount, 0.3f, 1e-5f);
  EXPECT_EQ(rm.CoinsText->text, "1234");
  EXPECT_EQ(lm.SectionNumber, 1);
  EXPECT_EQ(Time::targetFrameRate(), 30);
  // Every reward screen and onward button starts hidden.
  for (const Ref<SceneObject>& o :
       {rm.SpinWheelScreen, rm.RewardScreen, rm.ResultStatsScreen, rm.BlackBG, rm.NoSpinRewardContinueBtn,
        rm.TournamentContinueBtn, rm.NormalContinueBtn, rm.RetryNormalBtn, rm.MenuBtn})
    EXPECT_FALSE(o->activeSelf()) << o->name();
}

TEST_F(PodiumTest, TheSceneUncoversItselfWhenItArrives) {
  // The canvas has to exist before the scene loads, since its cover is what the arrival clears.
  // ResultTest::TearDown destroys it again.
  TransitionCanvas& tc = EnsureTransitionCanvas();
  PrepareAndLoad({.results = {1, 0, 0}, .position = 1});
  Frames(1);
  Seconds(1);
  EXPECT_EQ(tc.coverAlpha(), 0);
}

TEST_F(PodiumTest, SeventeenRagdollsFallOnePerFrameAndLandOnTheSet) {
  ResultManager& rm = PrepareAndLoad({.results = {1, 0, 0}, .position = 1});
  // One a frame: the first came with the scene.
  EXPECT_EQ(rm.Crowd.size(), 1u);
  // Load has already stepped one frame, so 1 + 5 = 6. The 20 frames after that are more than the
  // 11 bodies still due, so a crowd that ran on past 20 - 3 = 17 would be noticed.
  Frames(5);
  EXPECT_EQ(rm.Crowd.size(), 6u);
  Frames(20);
  ASSERT_EQ(rm.Crowd.size(), 17u);
  LevelManager& lm = *LevelManager::Instance();
  for (size_t k = 0; k < rm.Crowd.size(); ++k) {
    SceneObject& body = *rm.Crowd[k];
    auto* v = body.GetComponent<VelkController>();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isRagdoll) << k;
    EXPECT_FALSE(v->enabled()) << "limp for good";
    auto* card = body.GetComponent<IdCard>();
    // The first three entries of the twenty are left out of the crowd, so body k wears entry k +
    // 3: body 0 has entry 3 and body 16 has entry 19.
    EXPECT_EQ(card->_info, lm.AllTwentyPlayersInfo[k + 3]) << k;
    EXPECT_FALSE(card->_NameText->enabled()) << "the crowd shows no names";
    const int skin = lm.AllTwentyPlayersInfo[k + 3]->_SkinId;
    EXPECT_TRUE(card->Skins[skin]->activeSelf()) << k;
  }
  Seconds(5);
  for (size_t k = 0; k < rm.Crowd.size(); ++k) {
    // Where a limp body settles is up to the physics, so the checks below are wide bounds around
    // the set rather than fixed points.
    const Vec3 p = rm.Crowd[k]->GetComponent<VelkController>()->Root->transform().position();
    SCOPED_TRACE(k);
    EXPECT_GT(p.y, -0.2f) << "on the floor, not through it";
    EXPECT_LT(p.y, 4.5f) << "come down, at most on a heap";
    EXPECT_GT(p.x, -30);
    EXPECT_LT(p.x, 20);
    EXPECT_GT(p.z, 0);
    EXPECT_LT(p.z, 30);
  }
}

TEST_F(PodiumTest, TheCrowdStopsAtTheEndOfAShortRoster) {
  ResultManager& rm = PrepareAndLoad({.results = {1, 0, 0}, .position = 1, .crowdEntries = 10});
  // Ten entries less the first three leave 7 bodies. 30 frames would be enough for a full crowd of
  // 17, so the stop comes from the roster and not from the time given.
  Frames(30);
  EXPECT_EQ(rm.Crowd.size(), 7u);
  EXPECT_TRUE(Logger::CapturedContains("the crowd stops at 7"));
}

TEST_F(PodiumTest, TheFirstThreeRiseWithPlacesNamesAndFlags) {
  LevelManager& lm = Prepare({.results = {1, 0, 0}, .position = 2});
  // The roster entry exists once Prepare has run and is read after the scene loads, so the name
  // and the flag are changed in between.
  lm.AllPlayersInfo[0]->_Name = "<color=red>me</color>";
  lm.AllPlayersInfo[0]->_FlagId = 12;
  Pref::SelectedDance.Set(9);
  ResultManager& rm = Load();
  EXPECT_EQ(StandHeight(rm, 0), -10);
  Seconds(2);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(StandHeight(rm, i), 0, 1e-4f) << "risen by 10";
    IdCard& card = Card(rm, i);
    ASSERT_TRUE(card._info);
    // The player has place 2, so Prepare gives the entries after it 1, 3, 4 and so on. A stand
    // must therefore find its character by place: stand 1 gets roster entry 0, and stand 0 gets
    // entry 1.
    EXPECT_EQ(card._info->_Position, i + 1);
    EXPECT_EQ(card._PositionText->text, Rewards::PlaceText(i + 1));
    EXPECT_EQ(card._NameText->text, NameTagText(*card._info));
    EXPECT_TRUE(card.Skins[card._info->_SkinId]->activeSelf());
  }
  // The player is 2nd: its stand dances the player's dance, and its name cannot inject markup.
  IdCard& mine = Card(rm, 1);
  EXPECT_EQ(mine._info, lm.AllPlayersInfo[0]);
  EXPECT_EQ(DanceOf(rm, 1), 9);
  EXPECT_NE(mine._NameText->text.find("<noparse><color=red>me</color></noparse>"), std::string::npos)
      << mine._NameText->text;
  EXPECT_NE(mine._NameText->text.find("index=12"), std::string::npos) << "the player's flag";
  for (int i : {0, 2}) {
    EXPECT_GE(DanceOf(rm, i), 2);
    EXPECT_LE(DanceOf(rm, i), 17);
  }
  // The round was a normal one, yet a player on the podium gets the tournament stand in place of
  // the normal one.
  EXPECT_TRUE(rm.TournamentResultStand->activeSelf());
  EXPECT_FALSE(rm.NormalResultStand->activeSelf());
  EXPECT_EQ(StandHeight(rm, 3), -10) << "the player is on the podium";
  EXPECT_EQ(StandHeight(rm, 4), -10);
  EXPECT_TRUE(rm.BlackBG->activeSelf());
}

TEST_F(PodiumTest, TheStandsRiseOneAfterAnotherEachWithAHeavyVibrationOnArrival) {
  ResultManager& rm = PrepareAndLoad({.results = {1, 0, 0}, .position = 2});
  // Timing starts from the first movement, so the wait before the stands set off does not matter.
  // Older vibration requests are then dropped, or they would be added to the count.
  ASSERT_TRUE(StepUntil([&] { return StandHeight(rm, 0) > -10; }, 120)) << "the first stand starts";
  DeviceHaptics::ClearRequests();
  auto heavies = [] {
    int n = 0;
    for (const HapticRequest& r : DeviceHaptics::Requests()) n += r.milliseconds == 50;
    return n;
  };
  // The checks fit a rise of 0.5 s with 0.25 s between starts: the stands arrive at about 0.5,
  // 0.75 and 1.0 s, which gives one vibration by 0.55 s and three by 1.05 s.
  Seconds(0.25f);  // half way up the first; the second has just set off, the third not yet
  EXPECT_GT(StandHeight(rm, 0), -9);
  EXPECT_LT(StandHeight(rm, 0), -1);
  // The second stand may not have moved yet at this step, so a height of exactly -10 has to pass.
  EXPECT_GT(StandHeight(rm, 1), -10.001f);
  EXPECT_LT(StandHeight(rm, 1), StandHeight(rm, 0));
  EXPECT_EQ(StandHeight(rm, 2), -10);
  EXPECT_EQ(heavies(), 0);
  Seconds(0.3f);  // the first has arrived
  EXPECT_NEAR(StandHeight(rm, 0), 0, 1e-4f);
  EXPECT_LT(StandHeight(rm, 2), 0);
  EXPECT_EQ(heavies(), 1);
  Seconds(0.5f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(StandHeight(rm, i), 0, 1e-4f) << i;
  EXPECT_EQ(heavies(), 3);
}

TEST_F(PodiumTest, AnAbsentDanceIsDanceOneOnThePodium) {
  // SelectedDance is left unset here. A player placed 3rd stands on stand 2, which is the one read
  // below.
  ResultManager& rm = PrepareAndLoad({.results = {1, 0, 0}, .position = 3});
  Seconds(1);
  EXPECT_EQ(DanceOf(rm, 2), 1);
}

TEST_F(PodiumTest, APlaceWithNoRosterEntryLeavesItsStandAsAuthored) {
  // Two finalists: nobody is 3rd.
  ResultManager& rm =
      PrepareAndLoad({.tournament = true, .results = {1, 1, 1}, .position = 1, .finalists = 2});
  // Prepare cuts the roster to two before giving out places, so only 1 and 2 exist and stand 2
  // finds nobody to show.
  Seconds(1);
  EXPECT_FALSE(Card(rm, 2)._info);
  EXPECT_EQ(Card(rm, 2)._NameText->text, "");
  EXPECT_EQ(Card(rm, 1)._PositionText->text, "2ND");
}

TEST_F(PodiumTest, LostNormalRoundAtSevenIsWonCompletedAndCrownedOnce) {
  Pref::TotalCrowns.Set(3);
  Pref::SelectedDance.Set(4);
  // The result says lost and the place says 7th. The place decides the picture, the crown and the
  // completion, while the lost result still decides that Retry is offered and not Continue.
  ResultManager& rm = PrepareAndLoad({.results = {-1, 0, 0}, .position = 7, .levelIndex = 2});
  Seconds(2);
  EXPECT_EQ(rm.GameSummryImg->sprite, rm.Won);
  EXPECT_EQ(Pref::TotalCrowns.Get(), 4);
  EXPECT_EQ(Pref::Level.Get(2), 1) << "the key index at position 2";
  // LevelCompleted is numbered one higher than Level: key index 2 is entry 3 here, and key index 0
  // is entry 1 in the tests below.
  EXPECT_EQ(Pref::LevelCompleted.Get(3), 1);
  EXPECT_EQ(rm.playerStand(), 4);
  EXPECT_NEAR(StandHeight(rm, 4), 0, 1e-4f);
  EXPECT_EQ(Card(rm, 4)._PositionText->text, "7TH");
  EXPECT_EQ(DanceOf(rm, 4), 4);
  ASSERT_TRUE(UntilOnward(rm));
  EXPECT_TRUE(rm.RetryNormalBtn->activeSelf()) << "the round was lost";
  EXPECT_FALSE(rm.NormalContinueBtn->activeSelf());
}

TEST_F(PodiumTest, NormalRoundAtElevenLosesAndCompletesNothing) {
  Pref::TotalCrowns.Set(3);
  // The same lost result passes at 7th and fails at 11th, so the limit lies somewhere between
  // these two places.
  ResultManager& rm = PrepareAndLoad({.results = {-1, 0, 0}, .position = 11});
  Seconds(2);
  EXPECT_EQ(rm.GameSummryImg->sprite, rm.Lose);
  EXPECT_EQ(Pref::TotalCrowns.Get(), 3);
  EXPECT_EQ(Pref::Level.Get(0), 0);
  EXPECT_EQ(Pref::LevelCompleted.Get(1), 0);
  EXPECT_EQ(rm.playerStand(), 3);
  EXPECT_NEAR(StandHeight(rm, 3), 0, 1e-4f);
  EXPECT_EQ(Card(rm, 3)._PositionText->text, "11TH");
  EXPECT_EQ(DanceOf(rm, 3), -10) << "the losing gesture";
  EXPECT_EQ(Card(rm, 3)._info, LevelManager::Instance()->AllPlayersInfo[0]);
}

TEST_F(PodiumTest, SecondCompletionOfALevelAddsNoCrown) {
  Pref::TotalCrowns.Set(3);
  // Marks key index 0 as completed before the visit, so winning it again finds nothing new to
  // reward.
  Pref::Level.Set(0, 1);
  PrepareAndLoad({.results = {1, 0, 0}, .position = 1});
  Seconds(2);
  EXPECT_EQ(Pref::TotalCrowns.Get(), 3);
  EXPECT_EQ(Pref::LevelCompleted.Get(1), 0) << "only set together with the first completion";
}

TEST_F(PodiumTest, CompletionSkipsAPositionOutsideTheOrderOrTheSpecialLevel) {
  Pref::TotalCrowns.Set(3);
  LevelManager& lm = Prepare({.results = {1, 0, 0}, .position = 1});
  // levelIndex is 0, so this replaces the very position just played. With no key index there, the
  // win can neither complete a level nor earn its crown.
  lm._SelectedLevelSequence[0] = -1;
  Load();
  Seconds(2);
  EXPECT_EQ(Pref::TotalCrowns.Get(), 3);
  EXPECT_TRUE(Logger::CapturedContains("no level completion"));
}

// A tournament's top three earn a crown (two in character 32), whether or not the final was won.
struct CrownCase {
  const char* name;
  std::array<int, 3> results;
  int position, skin, crowns;
  // gtest finds this by argument-dependent lookup and prints a failing case by its name instead of
  // as raw bytes.
  friend void PrintTo(const CrownCase& c, std::ostream* os) { *os << c.name; }
};

// PodiumTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class TournamentCrownTest : public PodiumTest, public ::testing::WithParamInterface<CrownCase> {};

TEST_P(TournamentCrownTest, CrownsForThePlace) {
  const CrownCase c = GetParam();
  Pref::TotalCrowns.Set(0);
  PrepareAndLoad({.tournament = true,
                  .results = c.results,
                  .position = c.position,
                  .playerSkin = c.skin,
                  .finalists = 5});
  Seconds(2);
  EXPECT_EQ(Pref::TotalCrowns.Get(), c.crowns);
  EXPECT_EQ(Pref::Level.Get(0), 0) << "no level completion in a tournament";
}

// The character changes the number but not who earns: 3rd place gives 2 crowns in character 32 and
// 1 in character 0, while 4th gives 0 in either.
INSTANTIATE_TEST_SUITE_P(Places, TournamentCrownTest,
                         ::testing::Values(CrownCase{"WonInCharacter32", {1, 1, 1}, 1, 32, 2},
                                           CrownCase{"ThirdInCharacter32", {1, 1, -1}, 3, 32, 2},
                                           CrownCase{"ThirdWithoutTheFinal", {1, 1, -1}, 3, 0, 1},
                                           CrownCase{"Fourth", {1, 1, -1}, 4, 0, 0},
                                           CrownCase{"FourthInCharacter32", {1, 1, -1}, 4, 32, 0}));

TEST_F(PodiumTest, TournamentOutOfTheTopThreeStandsAlone) {
  ResultManager& rm =
      PrepareAndLoad({.tournament = true, .results = {1, 1, -1}, .position = 4, .finalists = 5});
  // Copied one frame into the visit, before the summary could be set, and compared again after the
  // podium has played out.
  const ui::SpriteRef authored = rm.GameSummryImg->sprite;
  Seconds(2);
  EXPECT_EQ(rm.playerStand(), 3);
  EXPECT_EQ(Card(rm, 3)._PositionText->text, "4TH");
  EXPECT_EQ(DanceOf(rm, 3), -10);
  EXPECT_EQ(rm.GameSummryImg->sprite, authored) << "the summary picture is the normal mode's";
}

}  // namespace
}  // namespace wobble
