// The ways on from the results scene, played from a prepared run: the menu, the next normal
// level, a retry of the same level and a new tournament, each to the scene it reaches and with
// LevelManager's state there; the 1.3 s delay of a visit with coins, and the gathering count before a round.
#include <gtest/gtest.h>

#include <optional>

#include "result_fixture.hpp"

#include "core/catalogue.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/selectable.hpp"

namespace wobble {
namespace {

// LevelManager as it was when a scene arrived.
struct Arrival {
  // SetUp fills an Arrival by position from a braced list, so a field added or moved here must be
  // matched there; the three neighbouring bools would swap without a compile error.
  std::string scene;
  int levelIndex = 0;
  MovementType selected = MovementType::DoorDash;
  bool tournament = false, special = false, continued = false;
  std::array<int, 3> results{};
  int section = 0;
};

class OnwardTest : public ResultTest {
 protected:
  void SetUp() override {
    ResultTest::SetUp();
    // The callback copies the values at the moment the scene loads, so what later frames do to
    // LevelManager cannot change an Arrival already taken.
    sub_ = SceneManager::SubscribeSceneLoaded([this](Scene& s) {
      // The visit itself begins by loading `_Result`; skipping it makes arrivals[0] the first
      // scene reached from there.
      if (s.name() == "_Result") return;
      const LevelManager* lm = LevelManager::Instance();
      arrivals.push_back({s.name(), lm->levelIndex, lm->SelectedLevel, lm->IsTournmentMode,
                          lm->IsSpecialLevel, lm->LevelContinued, lm->Results, lm->SectionNumber});
    });
  }
  void TearDown() override {
    // The callback captures this fixture, so it is dropped before the base tears anything down.
    SceneManager::UnsubscribeSceneLoaded(sub_);
    ResultTest::TearDown();
  }
  // Through the wheel with nothing won, to the onward buttons.
  void PastTheWheel(ResultManager& rm) {
    // Segment 0 pays nothing extra, so the wheel's own continue ends the step without a reward
    // screen. A failed ASSERT returns from this helper alone, and the calling test runs on.
    SpinTo(rm, 0);
    rm.ZeroRewardContinueClicked();
    ASSERT_TRUE(UntilOnward(rm));
  }
  static void Press(const Ref<SceneObject>& button) {
    ASSERT_TRUE(button && button->activeInHierarchy());
    button->GetComponent<ui::Button>()->onClick.Invoke();
  }
  bool UntilLeft() {
    return StepUntil([] { return ActiveScene() != "_Result"; }, 1200);
  }
  std::vector<Arrival> arrivals;

 private:
  int sub_ = 0;
};

TEST_F(OnwardTest, MenuResetsTheRunAfterTheCoinBurst) {
  // A lost normal round has no wheel, so the test can wait for the onward buttons directly. The
  // lost result and the LevelContinued set below give the menu something to reset.
  LevelManager& lm = Prepare({.results = {-1, 0, 0}, .position = 14});
  lm.LevelContinued = true;
  ResultManager& rm = Load();
  ASSERT_TRUE(UntilOnward(rm));
  Press(rm.MenuBtn);
  EXPECT_FALSE(rm.NormalContinueBtn->activeSelf());
  EXPECT_FALSE(rm.TournamentContinueBtn->activeSelf());
  Seconds(1.2f);
  EXPECT_EQ(ActiveScene(), "_Result") << "1.3 s for the coins to fly";
  ASSERT_TRUE(UntilLeft());
  ASSERT_EQ(arrivals.size(), 1u);
  const Arrival& a = arrivals[0];
  EXPECT_EQ(a.scene, "_MainMenu");
  EXPECT_FALSE(a.tournament);
  EXPECT_FALSE(a.continued);
  EXPECT_EQ(a.results, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(a.section, 1);
}

TEST_F(OnwardTest, TwoPressesLeaveOnce) {
  ResultManager& rm = PrepareAndLoad({.results = {-1, 0, 0}, .position = 14});
  ASSERT_TRUE(UntilOnward(rm));
  // The handlers are called directly, so it is ResultManager that must refuse the repeats, not a
  // hidden button. The third call asks for another scene, which would show as a second arrival or
  // as a different first one.
  rm.ToMenu();
  rm.ToMenu();
  rm.ContinueNormalRetryLevel();
  ASSERT_TRUE(UntilLeft());
  Seconds(2);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].scene, "_MainMenu");
}

TEST_F(OnwardTest, ContinueGoesToTheNextLevelThroughTheGatheringCount) {
  TransitionCanvas& tc = EnsureTransitionCanvas();
  const Color gold{1.0f, 0.78f, 0.16f, 1};
  ResultManager& rm = PrepareAndLoad({.results = {1, 0, 0}, .position = 1, .levelIndex = 0});
  PastTheWheel(rm);
  Press(rm.NormalContinueBtn);
  std::vector<std::string> counts;
  ASSERT_TRUE(StepUntil(
      [&] {
        // The text is sampled before the arrival is tested, so counts holds at least one entry and
        // its last is the text shown when the round's scene came.
        const std::string t = tc.PlayersCountText->text;
        if (counts.empty() || counts.back() != t) counts.push_back(t);
        return !arrivals.empty();
      },
      1200));
  EXPECT_EQ(counts.back(), "20/20") << "the count ends on a full field before the round";
  EXPECT_EQ(tc.PlayersCountText->color, gold);
  const Arrival& a = arrivals[0];
  EXPECT_EQ(a.scene, "_GamePlay");
  EXPECT_EQ(a.levelIndex, 1);
  EXPECT_EQ(a.selected, Catalogue::ByKeyIndex(1)->type);
  EXPECT_FALSE(a.tournament);
  EXPECT_FALSE(a.special);
  EXPECT_EQ(a.results, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(a.section, 1);
  EXPECT_EQ(tc.GatheringGroup->alpha, 0) << "the gathering panel is not left over the round";
}

TEST_F(OnwardTest, ContinueAfterTheSpecialLevelOrIntoItSetsTheSpecialLevel) {
  LevelManager& lm = Prepare({.results = {1, 0, 0}, .position = 1, .levelIndex = 2});
  // A -1 in the order marks the special level. The run stands at position 2, so the next one, 2 +
  // 1 = 3, lands on the mark.
  lm._SelectedLevelSequence[3] = -1;
  ResultManager& rm = Load();
  PastTheWheel(rm);
  Press(rm.NormalContinueBtn);
  ASSERT_TRUE(UntilLeft());
  ASSERT_FALSE(arrivals.empty());
  EXPECT_EQ(arrivals[0].levelIndex, 3);
  EXPECT_TRUE(arrivals[0].special);
}

TEST_F(OnwardTest, NoContinueAfterTheLastLevel) {
  ResultManager& rm = PrepareAndLoad({.results = {1, 0, 0}, .position = 1, .levelIndex = 15});
  PastTheWheel(rm);
  EXPECT_FALSE(rm.NormalContinueBtn->activeSelf());
  EXPECT_FALSE(rm.RetryNormalBtn->activeSelf());
  EXPECT_TRUE(rm.MenuBtn->activeSelf());
  // Called directly, past the hidden button; 3 s is longer than the delay before a scene change,
  // so a load set going here would have shown.
  rm.ContinueNormalLevel();
  Seconds(3);
  EXPECT_EQ(ActiveScene(), "_Result") << "a button not shown does not act";

  // LevelManager outlives its scene, so the old one is destroyed before the second visit is
  // prepared. Index 14 still has a successor and 15 has none, which fixes the end of the order.
  if (LevelManager* lm = LevelManager::Instance()) DestroyImmediate(lm->gameObject());
  ResultManager& before = PrepareAndLoad({.results = {1, 0, 0}, .position = 1, .levelIndex = 14});
  PastTheWheel(before);
  EXPECT_TRUE(before.NormalContinueBtn->activeSelf());
}

TEST_F(OnwardTest, RetryPlaysTheSameLevelAgain) {
  // The level is given to agree with levelIndex 3, because Prepare copies both without comparing
  // them.
  ResultManager& rm = PrepareAndLoad(
      {.results = {-1, 0, 0}, .position = 7, .levelIndex = 3, .level = Catalogue::ByKeyIndex(3)->type});
  ASSERT_TRUE(UntilOnward(rm));
  EXPECT_FALSE(rm.NormalContinueBtn->activeSelf());
  Press(rm.RetryNormalBtn);
  ASSERT_TRUE(UntilLeft());
  const Arrival& a = arrivals.at(0);
  EXPECT_EQ(a.scene, "_GamePlay");
  EXPECT_EQ(a.levelIndex, 3);
  EXPECT_EQ(a.selected, Catalogue::ByKeyIndex(3)->type);
  EXPECT_FALSE(a.tournament);
  EXPECT_EQ(a.results, (std::array<int, 3>{0, 0, 0}));
}

TEST_F(OnwardTest, TournamentContinueStartsANewTournamentFromTheMenu) {
  // Three wins make Prepare set SectionNumber to 4, so the 1 found on arrival shows a real reset.
  LevelManager& lm = Prepare({.tournament = true, .results = {1, 1, 1}, .position = 1, .finalists = 5});
  lm.LevelContinued = true;
  ResultManager& rm = Load();
  PastTheWheel(rm);
  EXPECT_TRUE(rm.TournamentContinueBtn->activeSelf());
  Press(rm.TournamentContinueBtn);
  Seconds(1.2f);
  EXPECT_EQ(ActiveScene(), "_Result");
  ASSERT_TRUE(UntilLeft());
  const Arrival& a = arrivals.at(0);
  EXPECT_EQ(a.scene, "_MainMenu");
  EXPECT_TRUE(a.tournament) << "the menu, finding a tournament in section 1, starts one";
  EXPECT_FALSE(a.continued);
  EXPECT_EQ(a.results, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(a.section, 1);
}

}  // namespace
}  // namespace wobble
