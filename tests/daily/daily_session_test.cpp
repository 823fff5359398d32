// A whole autoplayed session with the calendar clock running an hour per second of game time: the calendar
// opens on the menu visits once a day is due, the player claims what it offers, and the session's ledger
// books exactly what the days paid.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game_fixture.hpp"

#include "core/prefs_keys.hpp"
#include "daily/daily_reward_system.hpp"
#include "devtools/session_autoplay.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/scene/objects.hpp"
#include "services/internet_check.hpp"

namespace wobble {
namespace {

class DailySessionTest : public GameTest {
 protected:
  void TearDown() override {
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    if (auto* watch = InternetCheckAndReviewPop::Instance()) watch->IsDailyRewardClosed = false;
    GameTest::TearDown();
  }
};

TEST_F(DailySessionTest, AnHourASecondSixRoundsClaimAtLeastTwoDaysAndTheLedgerAgrees) {
  const SessionReport r = RunAutoplayedSession(app, {.rounds = 6, .seed = 3, .clockSpeed = 3600});
  ASSERT_TRUE(r.finished);
  EXPECT_GE(r.dailyClaims, 2);
  EXPECT_EQ(Pref::DailyRewardDay.Get(), r.dailyClaims + 1);
  static constexpr int kCoins[] = {0, 0, 0, 750, 0, 0, 2000, 0};
  static constexpr int kCrowns[] = {0, 0, 4, 0, 0, 10, 0, 0};
  SessionReport::Payment days;
  for (int d = 1; d <= r.dailyClaims; ++d) days.coins += kCoins[d], days.crowns += kCrowns[d];
  const auto paid = r.otherPayments.find("daily_reward");
  ASSERT_NE(paid, r.otherPayments.end());
  EXPECT_EQ(paid->second.coins, days.coins);
  EXPECT_EQ(paid->second.crowns, days.crowns);
  EXPECT_EQ(r.Paid().coins, r.coins) << "every coin stored is booked once";
  EXPECT_EQ(r.Paid().crowns, r.crowns);
  EXPECT_EQ(nlohmann::json::parse(r.Json()).value("daily_claims", -1), r.dailyClaims);
}

TEST_F(DailySessionTest, OnTheRealClockASessionClaimsNothingButTheFirstLookStoresTheTime) {
  const SessionReport r = RunAutoplayedSession(app, {.rounds = 1});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.dailyClaims, 0);
  EXPECT_EQ(Pref::DailyRewardDay.Get(), 1);
  EXPECT_TRUE(Pref::DailyRewardTime.Exists());
}

}  // namespace
}  // namespace wobble
