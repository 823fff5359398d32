// The whole-session autoplayer looks round the shop once, as a new player would: what it picks (drawn from
// its seed) is stored, reported, and worn in every round after it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game_fixture.hpp"

#include "core/prefs_keys.hpp"
#include "devtools/session_autoplay.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {
namespace {

class ShopSessionTest : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  void TearDown() override {
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    GameTest::TearDown();
  }
};

TEST_P(ShopSessionTest, ThePicksOfItsOneShopVisitAreWornInTheRounds) {
  const SessionReport r = RunAutoplayedSession(app, {.rounds = 2, .tournamentEvery = 2, .seed = GetParam()});
  ASSERT_TRUE(r.finished);
  const SessionReport::Selected& s = r.selected;
  EXPECT_GE(s.character, 0);
  EXPECT_LT(s.character, 63);
  EXPECT_GE(s.dance, 1);
  EXPECT_LE(s.dance, 17);
  EXPECT_GE(s.trail, 0);
  EXPECT_LT(s.trail, 6);
  EXPECT_EQ(Pref::SelectedSkin.Get(), s.character);
  EXPECT_EQ(Pref::SelectedDance.Get(), s.dance);
  EXPECT_EQ(Pref::SelectedTrail.Get(), s.trail);
  ASSERT_EQ(r.rounds.size(), 2u);
  for (const SessionReport::Round& round : r.rounds) EXPECT_EQ(round.character, s.character) << round.level;
  const auto j = nlohmann::json::parse(r.Json());
  EXPECT_EQ(j["selected"]["character"], s.character);
  EXPECT_EQ(j["selected"]["dance"], s.dance);
  EXPECT_EQ(j["selected"]["trail"], s.trail);
  EXPECT_EQ(j["rounds"][1]["character"], s.character);
}

// Seeds whose draws sit on either characters' tab and low in their lists (the wheel brings them into view),
// and one drawing the dance already in use since the tutorial.
INSTANTIATE_TEST_SUITE_P(Seeds, ShopSessionTest, ::testing::Values(3u, 5u, 6u));

TEST_F(ShopSessionTest, ASessionThatStopsAtTheMenuVisitsNoShop) {
  const SessionReport r = RunAutoplayedSession(app, {.rounds = 0});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.selected.character, -1);
  EXPECT_TRUE(nlohmann::json::parse(r.Json())["selected"].is_null());
}

}  // namespace
}  // namespace wobble
