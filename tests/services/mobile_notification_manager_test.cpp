// The reminder each start schedules, seen through the recording notification service: one a start, 24 hours
// ahead, a title with its own text from the lists, on the game's channel; earlier ones stay; the shorter of
// the two lists decides what may be drawn and an empty one schedules nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game_fixture.hpp"

#include "core/prefs_keys.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/wall_clock.hpp"
#include "platform/scene/objects.hpp"
#include "platform/services/local_notifications.hpp"
#include "services/mobile_notification_manager.hpp"

namespace wobble {
namespace {

using std::chrono::hours;

// Runs the reminder manager against a clock moved by hand and a notification service that records
// what it is given. Both are installed before a manager exists and taken out again before the base
// fixture is torn down. Start makes a manager, lets it schedule and destroys it, while the service
// keeps its records, so repeated calls behave like repeated starts of the game. The tests then
// move the clock and read what was scheduled.
class ReminderTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    clock = std::make_shared<ManualWallClock>(*Clock::ParseIso8601("2026-12-26T08:00:00+01:00"), 3600);
    Clock::Install(clock);
    service = std::make_shared<RecordingNotificationService>();
    LocalNotifications::Install(service);
  }
  void TearDown() override {
    LocalNotifications::Install(nullptr);
    Clock::Install(nullptr);
    GameTest::TearDown();
  }
  // One start of the game: the manager made, started, and gone with the process.
  void Start(const std::vector<std::string>& titles, const std::vector<std::string>& texts) {
    SceneObject* o = SceneObject::Create("MobileNotificationManager");
    // Inactive while the lists are filled, so the manager does not wake before it has the test's
    // titles and texts.
    o->SetActive(false);
    auto* m = o->AddComponent<MobileNotificationManager>();
    m->title = titles;
    m->description = texts;
    o->SetActive(true);
    Frames(2);
    // Copied out now, because m dies with its object on the next line.
    last = {m->currTitle, m->currDescription};
    DestroyImmediate(o);
  }
  std::shared_ptr<ManualWallClock> clock;
  std::shared_ptr<RecordingNotificationService> service;
  std::pair<std::string, std::string> last;
};

TEST_F(ReminderTest, EveryStartSchedulesOneReminderADayAheadWithAPairFromTheListsAndKeepsTheEarlierOnes) {
  const std::vector<std::string>& titles = ReminderTitles();
  const std::vector<std::string>& texts = ReminderTexts();
  ASSERT_FALSE(titles.empty());
  // With lists of equal length every title has a text at its own index, and no entry is left out
  // of the draw.
  ASSERT_EQ(titles.size(), texts.size());
  std::set<std::string> drawn;
  // Twelve starts make a chance repeat unlikely: even with only two pairs, equally likely, all
  // twelve draws would agree once in 2048 runs.
  for (int start = 1; start <= 12; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    Start(titles, texts);
    ASSERT_EQ(service->scheduled().size(), static_cast<size_t>(start)) << "one more, none cancelled";
    const auto& s = service->scheduled().back();
    // Exact equality works because the clock has not moved since the reminder was scheduled.
    EXPECT_EQ(s.notification.fireTime, clock->Now() + hours(24));
    EXPECT_EQ(s.channelId, "default_channel_id");
    EXPECT_EQ(s.notification.largeIcon, "icon_large");
    const auto at = std::find(titles.begin(), titles.end(), s.notification.title);
    ASSERT_NE(at, titles.end()) << s.notification.title;
    // The title's index picks the text. This relies on the titles being distinct, since find stops
    // at the first match.
    EXPECT_EQ(s.notification.text, texts[at - titles.begin()]) << "the title's own text";
    EXPECT_EQ(last, std::make_pair(s.notification.title, s.notification.text))
        << "currTitle, currDescription";
    drawn.insert(s.notification.title);
    // Twelve steps of 97 minutes come to 19.4 hours, less than 24, so no reminder falls due during
    // the loop.
    clock->Advance(std::chrono::minutes(97));  // two starts a few hours apart leave two pending
  }
  EXPECT_GT(drawn.size(), 1u) << "the pair is drawn, not fixed";
  // Twelve starts leave one channel: registering the same id again must not add another.
  ASSERT_EQ(service->channels().size(), 1u);
  EXPECT_EQ(service->channels()[0], (NotificationChannel{"default_channel_id", "Default Channel Name",
                                                         "default channel description...", 4}));
}

// One pair of lists and the title and text pairs that may come of them; a pair shares one index,
// which has to exist in both lists.
struct ListCase {
  const char* name;
  std::vector<std::string> titles, texts;
  std::vector<std::pair<std::string, std::string>> allowed;  // empty: nothing is scheduled
};

class ReminderListTest : public ReminderTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ReminderListTest, TheShorterListDecidesWhatMayBeDrawn) {
  const ListCase& c = GetParam();
  // Eight starts, so that a draw past the end of the shorter list has several chances to show. The
  // clock moves 8 hours in all, short of the first reminder's time.
  for (int start = 0; start < 8; ++start) {
    Start(c.titles, c.texts);
    clock->Advance(hours(1));
  }
  if (c.allowed.empty()) {
    EXPECT_TRUE(service->scheduled().empty());
    EXPECT_TRUE(Logger::CapturedContains("no reminder texts"));
    return;
  }
  ASSERT_EQ(service->scheduled().size(), 8u);
  // Checks whole pairs, so a valid title with another title's text fails too. With titles A, B, C
  // and texts a, b only A/a and B/b pass; C has no text and must not be drawn.
  for (const auto& s : service->scheduled())
    EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(),
                        std::make_pair(s.notification.title, s.notification.text)),
              c.allowed.end())
        << s.notification.title << " / " << s.notification.text;
}

const ListCase kListCases[] = {
    {"OneTitle", {"Come back"}, {"The course waits"}, {{"Come back", "The course waits"}}},
    {"MoreTexts", {"A"}, {"a", "b", "c"}, {{"A", "a"}}},
    {"MoreTitles", {"A", "B", "C"}, {"a", "b"}, {{"A", "a"}, {"B", "b"}}},
    {"NoTitles", {}, {"a"}, {}},
    {"NoTexts", {"A"}, {}, {}},
};
INSTANTIATE_TEST_SUITE_P(Lists, ReminderListTest, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReminderTest, AReminderShownWhileTheGameRunsIsLoggedAndPermissionIsOnlyRemembered) {
  SceneObject* o = SceneObject::Create("MobileNotificationManager");
  o->SetActive(false);
  auto* m = o->AddComponent<MobileNotificationManager>();
  m->title = {"Back?"};
  m->description = {"Your crown waits."};
  o->SetActive(true);
  Frames(2);
  ASSERT_EQ(service->scheduled().size(), 1u);
  // One second short of the fire time: nothing may be shown yet, and the next second brings it
  // due.
  clock->Advance(hours(24) - std::chrono::seconds(1));
  Frames(2);
  EXPECT_FALSE(Logger::CapturedContains("Notification received"));
  clock->Advance(std::chrono::seconds(1));
  Frames(2);
  EXPECT_TRUE(Logger::CapturedContains("\n\nNotification received1\n\n"));
  // A shown reminder stays in the service's list and is only marked, so index 0 is still the first
  // one.
  EXPECT_TRUE(service->scheduled()[0].shown);

  EXPECT_EQ(Pref::NotifAuthRequested.Get(), 0);
  m->NotificationAuth();
  EXPECT_EQ(Pref::NotifAuthRequested.Get(), 1);
  m->TriggerNotification("Later", "Three hours on", 3);
  // The delay is counted in hours from the clock's present time, which by now is a day after the
  // manager started.
  EXPECT_EQ(service->scheduled().back().notification.fireTime, clock->Now() + hours(3));
  DestroyImmediate(o);
}

}  // namespace
}  // namespace wobble
