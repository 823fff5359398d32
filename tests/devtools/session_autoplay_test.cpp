// The whole-session autoplayer, headless on the virtual clock: it goes through the scenes a person would,
// pressing the buttons on the screen, playing the tutorial on a first start and skipping it later.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game_fixture.hpp"

#include "devtools/session_autoplay.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {
namespace {

class SessionAutoplayTest : public GameTest {
 protected:
  void TearDown() override {
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    GameTest::TearDown();
  }
};

TEST_F(SessionAutoplayTest, StopsAtTheMenuOrPlaysItsRoundsFromThere) {
  const SessionReport toMenu = RunAutoplayedSession(app, {.rounds = 0});
  EXPECT_TRUE(toMenu.finished);
  EXPECT_EQ(toMenu.scenes, (std::vector<std::string>{"SplashScreen", "_Tutorial", "_MainMenu"}));
  EXPECT_TRUE(toMenu.rounds.empty());
  EXPECT_EQ(toMenu.tutorial, "done") << "a first start plays the tutorial with the stick";
  EXPECT_LT(toMenu.tutorialSeconds, 150);

  const SessionReport oneRound = RunAutoplayedSession(app, {.rounds = 1});
  ASSERT_TRUE(oneRound.finished);
  EXPECT_EQ(oneRound.tutorial, "skipped") << "a later start skips it";
  ASSERT_EQ(oneRound.rounds.size(), 1u);
  EXPECT_EQ(oneRound.rounds[0].level, "DoorDash-Level");
  EXPECT_TRUE(oneRound.rounds[0].result == "win" || oneRound.rounds[0].result == "lose");
  EXPECT_GE(oneRound.rounds[0].position, 1);
  EXPECT_LE(oneRound.rounds[0].position, 20);
  EXPECT_EQ(oneRound.scenes.back(), "_MainMenu") << "back at the menu after the round";
  const auto j = nlohmann::json::parse(oneRound.Json());
  for (const char* key :
       {"scenes", "tutorial", "rounds", "coins", "xp", "crowns", "events", "realtime_factor"})
    EXPECT_TRUE(j.contains(key)) << key;
}

}  // namespace
}  // namespace wobble
