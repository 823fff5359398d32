#pragma once
// The daily calendar's tests: the calendar clock under the test's hand, in a time zone the test sets (with an
// optional daylight-saving switch), the panel opened from its template, and what the seven days pay.
#include <chrono>
#include <memory>
#include <string>

#include "game_fixture.hpp"

#include "core/prefs_keys.hpp"
#include "daily/daily_reward_system.hpp"
#include "platform/runtime/wall_clock.hpp"
#include "services/internet_check.hpp"

namespace wobble {

// A clock in a zone whose offset changes at one instant (a daylight-saving switch, or a trip).
class ZoneClock : public WallClock {
 public:
  explicit ZoneClock(WallTime start, int offset) : now(start), before(offset), after(offset) {}
  WallTime Now() const override { return now; }
  int UtcOffsetSeconds(WallTime at) const override { return at < switchAt ? before : after; }
  // From `at` on the zone reads `offset` seconds east of UTC.
  void Switch(WallTime at, int offset) {
    switchAt = at;
    after = offset;
  }
  WallTime now;
  int before, after;
  WallTime switchAt = WallTime::max();
};

class DailyTest : public GameTest {
 protected:
  static WallTime At(const char* iso) { return *Clock::ParseIso8601(iso); }
  void SetUp() override {
    GameTest::SetUp();
    clock = std::make_shared<ZoneClock>(At("2026-03-27T09:00:00+01:00"), 3600);
    Clock::Install(clock);
    if (auto* watch = InternetCheckAndReviewPop::Instance()) watch->IsDailyRewardClosed = false;
  }
  void TearDown() override {
    Clock::Install(nullptr);
    DailyRewardSystem::BeforeClaimCommit = nullptr;
    if (auto* watch = InternetCheckAndReviewPop::Instance()) watch->IsDailyRewardClosed = false;
    GameTest::TearDown();
  }
  void Advance(std::chrono::seconds s) { clock->now += s; }
  DailyRewardSystem& OpenPanel() {
    OpenDailyRewardPanel();
    if (!StepUntil([] { return DailyRewardSystem::Instance() != nullptr; }, 60))
      throw std::runtime_error("no daily reward panel");
    return *DailyRewardSystem::Instance();
  }

  // What the calendar has paid when exactly the days in `claimed` (bit d for day d) were claimed, and
  // nothing else paid.
  static void ExpectPaid(unsigned claimed) {
    static constexpr int kCoins[] = {0, 0, 0, 750, 0, 0, 2000, 0};
    static constexpr int kCrowns[] = {0, 0, 4, 0, 0, 10, 0, 0};
    int coins = 0, crowns = 0;
    for (int d = 1; d <= 7; ++d)
      if (claimed & (1u << d)) coins += kCoins[d], crowns += kCrowns[d];
    EXPECT_EQ(Pref::TotalCoins.Get(), coins);
    EXPECT_EQ(Pref::TotalCrowns.Get(), crowns);
    EXPECT_EQ(Pref::Skins.Get(36), (claimed >> 1) & 1);
    EXPECT_EQ(Pref::Trail.Get(1), (claimed >> 4) & 1);
    EXPECT_EQ(Pref::Skins.Get(37), (claimed >> 7) & 1);
  }
  static unsigned DaysThrough(int last) { return ((1u << (last + 1)) - 1) & ~1u; }

  std::shared_ptr<ZoneClock> clock;
};

}  // namespace wobble
