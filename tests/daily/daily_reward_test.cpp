// The calendar's rules as a player meets them, a clock case at a time: each case moves the calendar clock,
// changes its zone, restarts the game or spoils the stored time, and taps days on the panel. After every
// step the stored day and what was paid must be exactly what the claims so far earned: a refused tap pays
// nothing, an accepted one pays its day once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "daily_fixture.hpp"

#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/services/analytics.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/selectable.hpp"

namespace wobble {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

struct Step {
  enum Kind { Wait, Zone, Tap, Available, Restart, StoreTime, StoreDay } kind;
  long long secs = 0;   // Wait: how far the clock moves (negative: set back); Zone: the new offset
  int day = 0;          // Tap: the day tapped; StoreDay: the day stored
  bool expect = false;  // Tap: it pays; Available: the answer
  const char* text = "";
};
Step WaitH(double h) {
  return {Step::Wait, static_cast<long long>(h * 3600)};
}
Step WaitS(long long s) {
  return {Step::Wait, s};
}
Step ZoneTo(int offsetHours, int offsetMinutes = 0) {
  return {Step::Zone, offsetHours * 3600LL + offsetMinutes * 60LL};
}
Step TapDay(int day, bool pays) {
  return {Step::Tap, 0, day, pays};
}
Step IsAvailable(bool expect) {
  return {Step::Available, 0, 0, expect};
}
Step RestartGame() {
  return {Step::Restart};
}
Step StoreTime(const char* text) {
  return {Step::StoreTime, 0, 0, false, text};
}
Step StoreDay(int day) {
  return {Step::StoreDay, 0, day};
}

struct ClockCase {
  const char* name;
  std::vector<Step> steps;
};

class CalendarClockTest : public DailyTest, public ::testing::WithParamInterface<ClockCase> {
 protected:
  void SetUp() override {
    DailyTest::SetUp();
    file_ = std::filesystem::temp_directory_path() / ("wobble-daily-" + std::to_string(getpid()) + ".db");
    std::filesystem::remove(file_);
    Prefs::Reset(file_);
  }
  void TearDown() override {
    Prefs::UseMemoryOnly();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file_.string() + suffix);
    DailyTest::TearDown();
  }
  std::filesystem::path file_;
};

TEST_P(CalendarClockTest, PaysEachDayOnceAndOnlyWhenItIsDue) {
  unsigned claimed = 0;
  int next = 1;
  DailyRewardSystem* panel = &OpenPanel();
  int n = 0;
  for (const Step& s : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(++n));
    switch (s.kind) {
      case Step::Wait:
        clock->now += seconds(s.secs);
        break;
      case Step::Zone:
        clock->Switch(clock->now, static_cast<int>(s.secs));
        break;
      case Step::StoreTime:
        Pref::DailyRewardTime.Set(s.text);
        break;
      case Step::StoreDay:
        Pref::DailyRewardDay.Set(s.day);
        next = s.day;
        [[fallthrough]];
      case Step::Restart:
        // A new run: the store read back from its file, the panel made anew.
        DestroyImmediate(panel->gameObject());
        Prefs::Reset(file_);
        if (auto* watch = InternetCheckAndReviewPop::Instance()) watch->IsDailyRewardClosed = false;
        panel = &OpenPanel();
        break;
      case Step::Available:
        EXPECT_EQ(DailyRewardSystem::IsDailyRewardAvailable(), s.expect);
        break;
      case Step::Tap: {
        ui::Button* b = panel->dailyRewardDays[s.day - 1].dayBtn.get();
        // The current day's button is always pressable; the panel itself refuses a day that is not due.
        EXPECT_EQ(b->interactable, s.day == next);
        panel->UI_OnRewardBtn(s.day);
        if (s.expect) {
          claimed |= 1u << s.day;
          ++next;
          const auto stored = Clock::ParseIso8601(Pref::DailyRewardTime.Get());
          ASSERT_TRUE(stored) << Pref::DailyRewardTime.Get();
          EXPECT_EQ(*stored, std::chrono::floor<seconds>(clock->now)) << "the claim time is stored";
        }
        break;
      }
    }
    EXPECT_EQ(Pref::DailyRewardDay.Get(), next);
    EXPECT_EQ(panel->currRewardDay, next);
    ExpectPaid(claimed);
  }
}

const ClockCase kClockCases[] = {
    {"FreshInstallDayOneAtOnce",
     {IsAvailable(false), TapDay(1, true), IsAvailable(false), TapDay(2, false), WaitH(20),
      IsAvailable(true)}},
    {"TwentyHoursToTheSecond",
     {TapDay(1, true), WaitS(19 * 3600 + 59 * 60), IsAvailable(false), TapDay(2, false), WaitS(59),
      TapDay(2, false), WaitS(1), IsAvailable(true), TapDay(2, true), TapDay(3, false)}},
    {"OnlyTheCurrentDay",
     {TapDay(2, false), TapDay(7, false), TapDay(1, true), WaitH(30), TapDay(1, false), TapDay(3, false),
      TapDay(2, true)}},
    // The clock set back a day after a claim: nothing unlocks before the device's clock is 20 hours past the
    // stored claim again, and then it does.
    {"ClockSetBackADay",
     {TapDay(1, true), WaitH(20), TapDay(2, true), WaitH(-24), WaitH(20), IsAvailable(false),
      TapDay(3, false), WaitH(23.9), TapDay(3, false), WaitH(0.1), IsAvailable(true), TapDay(3, true)}},
    // Day 1 pays at once however wrong the clock.
    {"ClockBehindOnDayOne",
     {IsAvailable(false), WaitH(-48), TapDay(1, true), WaitH(19), TapDay(2, false), WaitH(1),
      TapDay(2, true)}},
    // Flying west after a claim: the local clock reads six hours earlier, the wait is the same 20 hours.
    {"TimeZoneWest",
     {TapDay(1, true), ZoneTo(-5), WaitS(20 * 3600 - 1), TapDay(2, false), WaitS(1), TapDay(2, true)}},
    {"TimeZoneEast",
     {TapDay(1, true), ZoneTo(9, 30), WaitS(20 * 3600 - 1), IsAvailable(false), WaitS(1), TapDay(2, true),
      ZoneTo(0), WaitH(20), TapDay(3, true)}},
    // Summer time begins (01:00 -> 02:00) and ends (02:00 -> 01:00) between claims: 20 real hours each time,
    // although the wall clock shows 21 and 19.
    {"DaylightSaving",
     {TapDay(1, true), ZoneTo(2), WaitS(20 * 3600 - 60), TapDay(2, false), WaitS(60), TapDay(2, true),
      ZoneTo(1), WaitS(20 * 3600 - 60), TapDay(3, false), WaitS(60), TapDay(3, true)}},
    // A time the game cannot read (another locale's layout, garbage, a day that does not exist) counts as 20
    // hours ago: the day is due now, and the claim writes a readable time back.
    {"UnreadableStoredTime",
     {StoreDay(3), StoreTime("3/27/2026 9:00:00 AM"), IsAvailable(true), TapDay(3, true), IsAvailable(false),
      WaitH(20), StoreTime("2026-02-30T10:00:00+01:00"), TapDay(4, true), StoreTime(""), IsAvailable(true),
      TapDay(5, true), StoreTime("2026-03-28T09:00:00+01:00 and more"), TapDay(6, true), IsAvailable(false)}},
    // The seventh claim ends the calendar for good.
    {"SeventhClaimFinishes",
     {StoreDay(7), StoreTime("2026-03-26T09:00:00+01:00"), IsAvailable(true), TapDay(7, true),
      IsAvailable(false), WaitH(500), IsAvailable(false), TapDay(7, false), TapDay(1, false)}},
    {"AllSevenDays",
     {TapDay(1, true), WaitH(20), TapDay(2, true), WaitH(20), TapDay(3, true), WaitH(20), TapDay(4, true),
      WaitH(20), TapDay(5, true), WaitH(20), TapDay(6, true), WaitH(20), TapDay(7, true), WaitH(20),
      IsAvailable(false)}},
    // The claim and its time survive a restart; the wait goes on across it.
    {"RestartBetweenClaims",
     {TapDay(1, true), RestartGame(), WaitH(20), TapDay(2, true), WaitH(10), RestartGame(), TapDay(3, false),
      WaitH(10), RestartGame(), IsAvailable(true), TapDay(3, true)}},
};

INSTANTIATE_TEST_SUITE_P(Clock, CalendarClockTest, ::testing::ValuesIn(kClockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the panel as it shows

class DailyPanelTest : public DailyTest {
 protected:
  static bool Shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }
  static std::string Bubble(const DailyRewardSystem& p) { return p.bubbleText ? p.bubbleText->text : ""; }
};

TEST_F(DailyPanelTest, AFreshInstallOffersDayOneAsTomorrowsItemWithTheCloseButtonUp) {
  DailyRewardSystem& p = OpenPanel();
  ASSERT_EQ(p.dailyRewardDays.size(), 7u);
  EXPECT_EQ(Bubble(p), "TOMORROW'S ITEM");
  EXPECT_TRUE(Shown(p.closeBtn));
  EXPECT_TRUE(Pref::DailyRewardTime.Exists()) << "the first look stores the time";
  for (int d = 1; d <= 7; ++d) {
    const DailyRewardDayData& day = p.dailyRewardDays[d - 1];
    EXPECT_EQ(day.dayBtn->interactable, d == 1) << "day " << d;
    EXPECT_FALSE(Shown(day.tickMark)) << "day " << d;
  }
  EXPECT_TRUE(p.ClaimOffered());
}

TEST_F(DailyPanelTest, AWaitingDayHidesCloseUntilClaimedThenTicksAndShrinksItsShine) {
  Pref::DailyRewardDay.Set(3);
  Pref::DailyRewardTime.Set("2026-03-26T08:00:00+01:00");
  AnalyticsRecorder* events = nullptr;
  auto recorder = std::make_shared<AnalyticsRecorder>();
  events = recorder.get();
  AnalyticsSink::Install(recorder);
  DailyRewardSystem& p = OpenPanel();
  EXPECT_EQ(Bubble(p), "TODAY'S ITEM");
  EXPECT_FALSE(Shown(p.closeBtn)) << "a waiting reward is answered by a tap";
  for (int d = 1; d <= 2; ++d) {
    EXPECT_TRUE(Shown(p.dailyRewardDays[d - 1].tickMark));
    EXPECT_TRUE(Shown(p.dailyRewardDays[d - 1].blackScreen));
  }
  const DailyRewardDayData& today = p.dailyRewardDays[2];
  Frames(12);
  EXPECT_TRUE(Shown(today.backShine));
  EXPECT_FLOAT_EQ(today.frontStar->transform().localScale().x, 1) << "grown in ten frames";
  EXPECT_EQ(today.frontStar->transform().parent(), p.bubblePop->transform().parent());
  EXPECT_EQ(today.frontStar->transform().GetSiblingIndex() + 1, p.bubblePop->transform().GetSiblingIndex())
      << "just behind the bubble";

  ui::Button* b = today.dayBtn.get();
  Logger::ClearCapture();
  p.UI_OnRewardBtn(3);
  EXPECT_TRUE(Logger::CapturedContains("Give reward here for day 3"));
  EXPECT_EQ(Pref::TotalCoins.Get(), 750);
  EXPECT_TRUE(Shown(p.closeBtn));
  EXPECT_FALSE(b->interactable);
  EXPECT_TRUE(Shown(today.tickMark));
  EXPECT_EQ(Bubble(p), "TOMORROW'S ITEM");
  Frames(12);
  EXPECT_FALSE(Shown(today.backShine)) << "shrunk away and hidden";
  EXPECT_FALSE(Shown(today.frontStar));
  std::vector<std::string> names;
  for (const AnalyticsEvent& e : events->Recorded()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"DailyReward:Show", "DailyReward:Claim_Day"}));
  AnalyticsSink::Install(nullptr);
}

TEST_F(DailyPanelTest, TheFinishedCalendarShowsEveryDayTickedAndOnlyTheCloseButton) {
  Pref::DailyRewardDay.Set(8);
  Pref::DailyRewardTime.Set("2020-01-01T00:00:00Z");
  DailyRewardSystem& p = OpenPanel();
  EXPECT_FALSE(p.ClaimOffered());
  EXPECT_TRUE(Shown(p.closeBtn));
  EXPECT_FALSE(Shown(p.bubblePop)) << "no day to point at";
  for (const DailyRewardDayData& day : p.dailyRewardDays) {
    EXPECT_FALSE(day.dayBtn->interactable);
    EXPECT_TRUE(Shown(day.tickMark));
  }
}

TEST_F(DailyPanelTest, TheDecorationsSpinInRealTimeWhileGameTimeIsFrozen) {
  DailyRewardSystem& p = OpenPanel();
  ASSERT_FALSE(p.objToRotate.empty());
  const Quat before = p.objToRotate[0]->transform().localRotation();
  Time::SetTimeScale(0);
  Frames(30);
  Time::SetTimeScale(1);
  const float turned =
      glm::degrees(glm::angle(p.objToRotate[0]->transform().localRotation() * glm::inverse(before)));
  EXPECT_NEAR(turned, 125, 1) << "250 degrees a second for half a second";
}

// A calendar template with a misspelt day part, or a day that is not an object, is refused in one line that
// names the field; nothing is built.
TEST(DailyTemplateTest, AMalformedDayRecordIsReportedByNameAndBuildsNothing) {
  struct Bad {
    const char* days;
    const char* named;
  };
  for (const Bad& bad : {Bad{R"([{"dayBtn": "B", "tickMrak": "B"}])", "tickMrak: unknown day part"},
                         Bad{R"(["B"])", "expected an object of day parts"},
                         Bad{R"([{"dayBtn": "Nowhere"}])", "no object at path \"Nowhere\""}}) {
    const std::string doc = std::string(R"({"name": "Panel", "components": [{"type": "DailyRewardSystem",
        "fields": {"dailyRewardDays": )") +
                            bad.days +
                            R"(}}], "children": [{"name": "B", "components": [{"type": "Button"}]}]})";
    std::string error;
    auto parsed = TemplateDocument::Parse(doc, "Bad.json", error);
    std::shared_ptr<Template> built = parsed ? parsed->Build(error) : nullptr;
    EXPECT_EQ(built, nullptr) << bad.days;
    EXPECT_NE(error.find(bad.named), std::string::npos) << error;
    EXPECT_NE(error.find("DailyRewardSystem.dailyRewardDays"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace wobble
