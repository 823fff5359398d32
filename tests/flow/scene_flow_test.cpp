// The scene flow on the virtual clock: the splash counter into the tutorial, the overlay covering every
// change of scene until the next scene uncovers itself, the win and lose buttons acting once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game_fixture.hpp"

#include "core/level_manager.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/selectable.hpp"
#include "round/game_controller.hpp"
#include "round/retry.hpp"
#include "round/ui_controller.hpp"

namespace wobble {
namespace {

class SceneFlowTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    loaded_ = SceneManager::SubscribeSceneLoaded([this](Scene& s) { scenes.push_back(s.name()); });
  }
  void TearDown() override {
    SceneManager::UnsubscribeSceneLoaded(loaded_);
    // The overlay lives for the process; the next test starts without it.
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    GameTest::TearDown();
  }
  std::string Active() { return SceneManager::GetActiveScene().name(); }
  // Presses the named button of the active scene as its click would.
  static void Press(const char* name) {
    SceneObject* o = Find(name);
    ASSERT_NE(o, nullptr) << name;
    o->GetComponent<ui::Button>()->onClick.Invoke();
  }

  std::vector<std::string> scenes;

 private:
  int loaded_ = 0;
};

TEST_F(SceneFlowTest, SplashCountsToNinetyNineThenLoadsTheTutorial) {
  SceneManager::LoadScene("SplashScreen");
  std::vector<int> shown;
  ASSERT_TRUE(StepUntil(
      [&] {
        if (SceneObject* p = Find("Progress")) {
          const std::string t = p->GetComponent<ui::Label>()->text;
          const int n = std::stoi(t);
          if (shown.empty() || shown.back() != n) shown.push_back(n);
        }
        return Active() == "_Tutorial";
      },
      600));
  ASSERT_GE(shown.size(), 20u) << "steps of 2 to 5 from 0";
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
  EXPECT_LE(shown.back(), 100);
  EXPECT_GE(shown.back(), 99);
  EXPECT_TRUE(TransitionCanvas::Instance()) << "the splash builds the overlay of the process";
  EXPECT_EQ(scenes, (std::vector<std::string>{"SplashScreen", "_Tutorial"}));
}

// From the press until the next scene's own scene-in, no frame shows the screen uncovered once the old
// scene is gone; the new scene then uncovers itself.
TEST_F(SceneFlowTest, TheOverlayCoversEveryChangeUntilTheNextSceneIsIn) {
  SceneManager::LoadScene("SplashScreen");
  ASSERT_TRUE(StepUntil([&] { return Active() == "_Tutorial"; }, 600));
  Frames(60);
  TransitionCanvas& tc = *TransitionCanvas::Instance();
  // The tutorial's and the menu's own ways out are their tests'; here the overlay's changes.
  const std::pair<std::function<void()>, const char*> changes[] = {
      {[] { ChangeScene("_MainMenu"); }, "_MainMenu"}, {[] { ChangeScene("_GamePlay"); }, "_GamePlay"}};
  for (const auto& [change, next] : changes) {
    SCOPED_TRACE(next);
    const std::string from = Active();
    change();
    float seconds = 0;
    while (Active() == from && seconds < 3) {
      Frames(1);
      seconds += 1 / 60.0f;
    }
    ASSERT_EQ(Active(), next);
    EXPECT_NEAR(seconds, TransitionCanvas::kLoadDelay, 0.1f) << "the load starts 2 s after the press";
    EXPECT_EQ(tc.coverAlpha(), 1) << "the new scene arrives under the cover";
    Frames(60);
    EXPECT_EQ(tc.coverAlpha(), 0) << "and uncovers itself";
  }
}

// Before a round: "00/20", then counts of 3 or 4 more every 0.2 s, always ending on "20/20" in the caller's
// colour after five to seven counts.
TEST_F(SceneFlowTest, TheGatheringCountEndsOnTwentyOfTwenty) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    Random::InitState(seed);
    TransitionCanvas& tc = EnsureTransitionCanvas();
    const Color gold{1, 0.8f, 0.2f, 1};
    tc.StartCoroutine(tc.GatheringCountUp(0.6f, false, gold));
    std::vector<std::string> shown{tc.PlayersCountText->text};
    for (int i = 0; i < 180; ++i) {
      Frames(1);
      if (tc.PlayersCountText->text != shown.back()) shown.push_back(tc.PlayersCountText->text);
    }
    EXPECT_EQ(shown.front(), "00/20");
    EXPECT_EQ(shown.back(), "20/20");
    // "00/20", five to seven counts, and "20/20" unless the last count landed on it.
    EXPECT_GE(shown.size(), 1u + 5u);
    EXPECT_LE(shown.size(), 1u + 7u + 1u);
    for (size_t k = 2; k + 1 < shown.size(); ++k) {
      const int step = std::stoi(shown[k]) - std::stoi(shown[k - 1]);
      EXPECT_TRUE(step == 3 || step == 4) << shown[k - 1] << " -> " << shown[k];
    }
    EXPECT_EQ(tc.PlayersCountText->color, gold);
    DestroyImmediate(tc.gameObject());
  }
}

struct ButtonCase {
  const char* name;
  bool tournament;
  int section;
  bool win;
  const char* button;  // the screen's button pressed twice
  const char* next;
  std::vector<const char*> shown;  // the buttons the screen shows
  friend void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }
};

class EndButtonsTest : public SceneFlowTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(EndButtonsTest, LeadWhereTheModeSaysAndActOnce) {
  const ButtonCase& c = GetParam();
  EnsureTransitionCanvas();
  GameController& gc = LoadLevel("Test-Level", [&c](LevelManager& lm) {
    lm.IsTournmentMode = c.tournament;
    lm.SectionNumber = c.section;
    lm.SelectedLevel = MovementType::DoorDash;
  });
  gc.StartCounting();
  Seconds(2.5f);
  ASSERT_TRUE(gc.IsGameStarted);
  if (c.win)
    gc.DoGameWin();
  else
    gc.DoGameOver();
  if (!gc.IsGameComplete && !gc.IsGameOver) gc.GameOverMissClicked();  // declines the tournament's offer
  Frames(3);
  UIController* ui = UIController::Instance();
  SceneObject* screen = (c.win ? ui->GameWinScreen : ui->GameLoseScreen).get();
  ASSERT_TRUE(screen->activeSelf());
  std::vector<const char*> shown;
  for (const char* b : {"Retry", "Continue", "Menu"}) {
    SceneObject* o = nullptr;
    for (const auto& child : screen->children())
      if (child->name() == b) o = child.get();
    if (o && o->activeSelf()) shown.push_back(b);
  }
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.end()),
            std::vector<std::string>(c.shown.begin(), c.shown.end()));
  scenes.clear();
  for (const auto& child : screen->children())
    if (child->name() == c.button) {
      child->GetComponent<ui::Button>()->onClick.Invoke();
      child->GetComponent<ui::Button>()->onClick.Invoke();  // a quick second press
    }
  Seconds(2.5f);
  EXPECT_EQ(scenes, std::vector<std::string>{c.next}) << "one scene change, to the right scene";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EndButtonsTest,
    ::testing::Values(
        ButtonCase{"NormalWinContinue", false, 1, true, "Continue", "_Result", {"Continue"}},
        ButtonCase{"NormalLossRetry", false, 1, false, "Retry", "_GamePlay", {"Retry", "Continue"}},
        ButtonCase{"NormalLossContinue", false, 1, false, "Continue", "_Result", {"Retry", "Continue"}},
        ButtonCase{"TournamentWinContinue", true, 1, true, "Continue", "_MainMenu", {"Continue"}},
        ButtonCase{"TournamentLossContinue", true, 3, false, "Continue", "_MainMenu", {"Continue", "Menu"}},
        ButtonCase{"TournamentLossMenu", true, 3, false, "Menu", "_MainMenu", {"Continue", "Menu"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The pause screen: Resume lets time run again in the round; Menu leaves for the menu once, with time
// running.
TEST_F(SceneFlowTest, ThePauseScreenResumesOrLeavesForTheMenuOnce) {
  EnsureTransitionCanvas();
  GameController& gc = LoadLevel("Test-Level");
  gc.StartCounting();
  Seconds(2.5f);
  UIController* ui = UIController::Instance();
  auto button = [ui](const char* name) {
    for (const auto& child : ui->PauseScreen->children())
      if (child->name() == name) return child->GetComponent<ui::Button>();
    return static_cast<ui::Button*>(nullptr);
  };
  gc.GamePause();
  ASSERT_NE(button("Resume"), nullptr);
  button("Resume")->onClick.Invoke();
  EXPECT_FALSE(ui->PauseScreen->activeSelf());
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(Active(), "_GamePlay");
  gc.GamePause();
  scenes.clear();
  button("Menu")->onClick.Invoke();
  button("Menu")->onClick.Invoke();
  EXPECT_EQ(Time::timeScale(), 1) << "the press sets time running for the way out";
  Seconds(2.5f);
  EXPECT_EQ(scenes, std::vector<std::string>{"_MainMenu"});
  EXPECT_EQ(Time::timeScale(), 1) << "the menu does not inherit the pause";
}

TEST_F(SceneFlowTest, TheMenuOfALostTournamentStartsTheRunAfresh) {
  EnsureTransitionCanvas();
  GameController& gc = LoadLevel("Test-Level", [](LevelManager& lm) {
    lm.IsTournmentMode = true;
    lm.SectionNumber = 3;
    lm.SelectedLevel = MovementType::DoorDash;
  });
  gc.StartCounting();
  Seconds(2.5f);
  gc.DoGameOver();
  Frames(2);
  UIController::Instance()->GameLoseScreen->GetComponent<Retry>()->RestartHomeClicked();
  LevelManager* lm = LevelManager::Instance();
  EXPECT_FALSE(lm->IsTournmentMode);
  EXPECT_EQ(lm->SectionNumber, 1);
  EXPECT_EQ(lm->Results, (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace wobble
