// The tutorial scene played with the player's axes on the virtual clock: the five steps to the reward, the
// claim into the menu, the start panel's and the in-play skip, and the death plane's count of the dummy.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game_fixture.hpp"

#include "devtools/tutorial_driver.hpp"

#include "characters/hand_contact.hpp"
#include "characters/velk_controller.hpp"
#include "core/prefs_keys.hpp"
#include "levels/tutorial_level.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/analytics.hpp"
#include "platform/ui/selectable.hpp"

namespace wobble {
namespace {

// Plays the tutorial scene through scripted input and checks the outcome in the level's public
// fields, the stored preferences and the recorded analytics events. Load hands out the live level
// controller, Toward and Release set and drop the input, and Press fires a button's handler.
// PlayTheSteps chains these from the first marker to the completed screen, and relies on starting
// at step 0 with play already begun. The analytics recorder is shared by the whole process, so
// SetUp clears it before a test counts events.
class TutorialTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    AnalyticsRecorder::Default().Clear();
  }

  TutorialLevel& Load() {
    SceneManager::LoadScene("_Tutorial");
    Frames(2);
    TutorialLevel* tl = TutorialLevel::Instance();
    // A reference cannot stand for a missing controller, so the throw fails the test here instead
    // of at a later null access.
    if (!tl) throw std::runtime_error("no tutorial controller");
    return *tl;
  }
  static std::string Active() { return SceneManager::GetActiveScene().name(); }
  static void Press(const char* name) {
    // The handler is invoked directly, without a tap's hit test, so the check that the object is
    // active stands in for being visible. A failed assertion leaves just this helper; the calling
    // test goes on.
    SceneObject* o = Find(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(o->activeInHierarchy()) << name;
    o->GetComponent<ui::Button>()->onClick.Invoke();
  }
  static std::vector<std::string> Events() {
    std::vector<std::string> names;
    for (const AnalyticsEvent& e : AnalyticsRecorder::Default().Recorded())
      if (e.kind == AnalyticsEvent::Kind::Design) names.push_back(e.name);
    return names;
  }
  static bool Sent(const std::string& name) {
    const auto names = Events();
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // The scripted player: the session autoplayer's stick.
  static void Toward(const TutorialLevel& tl, const Vec3& goal, float jump = 0, float grab = 0) {
    TutorialDriver::Steer(tl, goal, jump, grab);
  }
  static void Release() { TutorialDriver::Release(); }
  static bool Holding(const TutorialLevel& tl) {
    // One hand with a joint is enough, and a hand that is not set counts as empty.
    return (tl.leftHand && tl.leftHand->hasJoint) || (tl.rightHand && tl.rightHand->hasJoint);
  }

  // Steps 0..4 as a player would: to the marker, a swipe, over the gap, the dummy off the side, the finish.
  void PlayTheSteps(TutorialLevel& tl) {
    // The condition also does the steering: it renews the input and then looks at the step. If a
    // wait runs out, the assertion leaves this method but not the test that called it.
    ASSERT_TRUE(StepUntil(
        [&] {
          Toward(tl, tl._MoveTarget->position());
          return tl._StepIndex == 1;
        },
        900))
        << "the marker";
    Release();
    // Waiting out the transition keeps it from being the reason why the step stays at 1 in the
    // check below.
    ASSERT_TRUE(StepUntil([&] { return !tl.stepCompleteTransitioning(); }, 120));
    // A swipe while the stick is held does not count.
    Input::SetAxisOverride("Vertical", 0.5f);
    Input::SetAxisOverride("Mouse X", 2);
    Frames(3);
    EXPECT_EQ(tl._StepIndex, 1) << "swiped with the stick held";
    Release();
    // Ten frames without input separate the refused swipe from the next one, which has no stick
    // held.
    Frames(10);
    Input::SetAxisOverride("Mouse X", 2);
    ASSERT_TRUE(StepUntil([&] { return tl._StepIndex == 2; }, 30)) << "the swipe";
    Release();
    ASSERT_TRUE(StepUntil(
        [&] {
          const float z = tl._PlayerCenterofMass->position().z;
          // Jump is held from 2.5 before the edge to 1 past it: with an edge at z 20, between 17.5
          // and 21.
          const bool atEdge = z > tl._GapEdge->position().z - 2.5f && z < tl._GapEdge->position().z + 1;
          // The goal lies 4 beyond the target, so the player is still driven forward while
          // crossing it.
          Toward(tl, tl._JumpTarget->position() + Vec3(0, 0, 4), atEdge ? 1.0f : 0.0f);
          return tl._StepIndex == 3;
        },
        1800))
        << "the gap";
    Release();
    // From the dummy's inner side, reaching, into it; once held, let go so it flies outward.
    VelkController* dummy = tl.EnemyObject->GetComponent<VelkController>();
    ASSERT_TRUE(StepUntil(
        [&] {
          const Vec3 d = dummy->COMP->position();
          // The approach spot is 1.8 to the lower-x side of the dummy: for a dummy at x 3 it is x
          // 1.2. Moving from there into the dummy pushes toward higher x.
          const Vec3 behind = d - Vec3(1.8f, 0, 0);
          const Vec3 at = tl._PlayerCenterofMass->position();
          // Heights are zeroed, so a difference in y between the two bodies cannot keep the player
          // from being in place.
          const bool inPlace = glm::distance(Vec3(at.x, 0, at.z), Vec3(behind.x, 0, behind.z)) < 0.8f;
          if (Holding(tl)) {
            Toward(tl, at, 0, 0);  // letting go throws
          } else if (inPlace || (at.x > behind.x && std::abs(at.z - d.z) < 1)) {
            // Being past the spot in x and within 1 in z also counts, or the player would be
            // turned back on leaving the spot. With the dummy at x 3, z 30, a player at x 2.5, z
            // 30.5 is about 1.4 from the spot, yet keeps reaching.
            Toward(tl, d, 0, 1);
          } else {
            Toward(tl, behind);
          }
          return tl._StepIndex == 4;
        },
        3600))
        << "the throw, dropped " << tl._TargetDroped;
    Release();
    ASSERT_TRUE(StepUntil(
        [&] {
          // More than 0.6 off the middle, the goal becomes x 0 a little ahead: from x 1, z 40 it
          // is z 42. Otherwise it is 3 past the final target, so the line is crossed at a run.
          const Vec3 at = tl._PlayerCenterofMass->position();
          // Along the middle: the bridge is narrow.
          Toward(tl,
                 std::abs(at.x) > 0.6f ? Vec3(0, 0, at.z + 2) : tl._FinalTarget->position() + Vec3(0, 0, 3));
          return tl.TutorialCompletedScreen->activeSelf();
        },
        1800))
        << "the finish";
    Release();
  }
};

TEST_F(TutorialTest, AFirstStartPlaysTheFiveStepsToTheRewardAndTheClaimLeadsToTheMenu) {
  TutorialLevel& tl = Load();
  Seconds(1);
  ASSERT_TRUE(tl.StartPanelAnim->activeSelf()) << "the start panel shows every start";
  Press("Play");
  Seconds(2.2f);
  EXPECT_TRUE(tl.Trainer->activeSelf());
  EXPECT_FALSE(tl.IntroPop->activeSelf());
  EXPECT_TRUE(tl._StepsUIObjects[0]->activeSelf());
  PlayTheSteps(tl);
  Frames(30);  // past the line a while: its event stays single
  EXPECT_FALSE(tl.GamePlayScreen->activeSelf());
  EXPECT_EQ(tl._TargetDroped, 1);
  EXPECT_EQ(tl.fansIndex, 3) << "every row of fans rose";
  // Finishing the steps does not mark the tutorial as shown; pressing Reward does, as checked
  // below.
  EXPECT_EQ(Pref::TutorialShown.Get(), 0);
  Press("Reward");
  EXPECT_TRUE(tl.RewardArea->activeSelf());
  EXPECT_FALSE(tl.GameElements->activeSelf());
  EXPECT_EQ(Pref::TutorialShown.Get(), 1);
  EXPECT_EQ(Pref::SelectedDance.Get(), 1);
  Frames(5);
  Press("Claim");
  ASSERT_TRUE(StepUntil([] { return Active() == "_MainMenu"; }, 300));
  // After the scene change the checks read stored preferences and recorded events, since tl refers
  // to an object of the scene just left.
  EXPECT_EQ(Pref::Dance.Get(1), 1);
  // Comparing whole lists catches a missing, repeated or misplaced event at once. The strings must
  // match what the game sends to the letter.
  const std::vector<std::string> expected{"LevelPlayCounts : 0", "Tutorial : TutorialPanelView",
                                          "Tutorial : Play", "Tutorial : Player Move Comleted",
                                          "Tutorial : Camera Rotation Comleted", "Tutorial : Jump Comleted",
                                          "Tutorial : Grab And Throw Comleted",
                                          "Tutorial : FinishLine Crossed Comleted", "Tutorial : ClaimReward",
                                          // the menu's first view
                                          "SplashScreenView", "MainMenuView"};
  EXPECT_EQ(Events(), expected) << "each once, in order";
}

struct SkipCase {
  const char* name;
  bool shownBefore;
  bool inGame;
  const char* event;  // sent by the skip, or "" when it goes straight to the menu
  // GoogleTest finds this overload and prints the case's name in failure messages instead of the
  // struct's raw bytes.
  friend void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }
};

class TutorialSkipTest : public TutorialTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(TutorialSkipTest, LeadsToTheRewardOnceThenStraightToTheMenu) {
  const SkipCase& c = GetParam();
  // Stored before the scene loads, so the level sees a returning player from its start.
  if (c.shownBefore) Pref::TutorialShown.Set(1);
  TutorialLevel& tl = Load();
  Seconds(1);
  ASSERT_TRUE(tl.StartPanelAnim->activeSelf());
  if (c.inGame) {
    Press("Play");
    Seconds(2.2f);
    // The skip in play is tried after the first step is done, with the tutorial well under way.
    ASSERT_TRUE(StepUntil(
        [&] {
          Toward(tl, tl._MoveTarget->position());
          return tl._StepIndex == 1;
        },
        900));
    Release();
  }
  Press(c.inGame ? "SkipInGame" : "Skip");
  Frames(1);
  EXPECT_EQ(Pref::TutorialShown.Get(), 1);
  if (c.shownBefore) {
    EXPECT_FALSE(tl.RewardArea->activeSelf()) << "no reward area the second time";
    ASSERT_TRUE(StepUntil([] { return Active() == "_MainMenu"; }, 300));
    // A returning player's skip records neither skip event, whichever button was pressed.
    EXPECT_FALSE(Sent("Tutorial : SkippedInStart") || Sent("Tutorial : SkippedIngame"));
    EXPECT_FALSE(Sent("Tutorial : ClaimReward"));
  } else {
    EXPECT_TRUE(tl.RewardArea->activeSelf());
    EXPECT_FALSE(tl.Tutorial->activeSelf());
    EXPECT_TRUE(Sent(c.event));
    // Two more seconds would expose a change to the menu that did not wait for the claim.
    Seconds(2);
    EXPECT_EQ(Active(), "_Tutorial") << "the reward waits for its claim";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, TutorialSkipTest,
    ::testing::Values(SkipCase{"FirstAtStart", false, false, "Tutorial : SkippedInStart"},
                      SkipCase{"FirstInPlay", false, true, "Tutorial : SkippedIngame"},
                      SkipCase{"LaterAtStart", true, false, ""}, SkipCase{"LaterInPlay", true, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The feet contact on the death plane: the dummy dies and counts, the player comes back on the course.
TEST_F(TutorialTest, TheDeathPlaneCountsTheDroppedDummyAndPutsThePlayerBack) {
  TutorialLevel& tl = Load();
  // The step is set by hand instead of played, so the dummy also has to be placed and activated
  // here.
  tl._StepIndex = 2;
  SceneObject* dummy = tl.EnemyObject.get();
  dummy->transform().SetPosition(Vec3(12, 0.1f, 30));  // beside the platform, over the plane
  dummy->SetActive(true);
  ASSERT_TRUE(StepUntil([&] { return tl._TargetDroped > 0; }, 600)) << "the dummy's fall";
  EXPECT_TRUE(dummy->GetComponent<VelkController>()->_IsDead);
  // A second contact with the plane has sixty frames to raise the count wrongly.
  Frames(60);
  EXPECT_EQ(tl._TargetDroped, 1) << "one dummy, one count";

  // Into the gap: back at the first spawn point, nothing counted.
  ASSERT_TRUE(StepUntil(
      [&] {
        // No jump is asked for, so the player walks off the edge toward a point 1.2 past it and
        // drops.
        Toward(tl, tl._GapEdge->position() + Vec3(0, 0, 1.2f));
        return tl._PlayerCenterofMass->position().y < -3;
      },
      900))
      << "the fall";
  Release();
  // Having been below -3, the player can pass -1 again just by being put back up.
  ASSERT_TRUE(StepUntil([&] { return tl._PlayerCenterofMass->position().y > -1; }, 600)) << "the respawn";
  EXPECT_NEAR(tl._PlayerCenterofMass->position().z, tl.SpawnPoints[0]->position().z, 1.5f);
  EXPECT_EQ(tl._TargetDroped, 1);
}

}  // namespace
}  // namespace wobble
