// Reminders on a Linux desktop. With a user session each becomes a systemd user timer started by argument
// vector (recorded here, never run); without one the game keeps it in the store and, once it is due, shows it
// through the notification service on the session bus: a bus of the test's own with a tiny service on it
// that records what reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.hpp"
#include "platform/notification_bus.hpp"

#include "platform/runtime/wall_clock.hpp"
#include "platform/services/desktop_notifications.hpp"
#include "platform/store/preference_store.hpp"

namespace wobble {
namespace {

using std::chrono::hours;

const NotificationChannel kChannel{"default_channel_id", "Default Channel Name",
                                   "default channel description...", 4};

class DesktopReminderTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    clock = std::make_shared<ManualWallClock>(*Clock::ParseIso8601("2026-12-26T08:00:00+01:00"), 3600);
    Clock::Install(clock);
  }
  void TearDown() override {
    Clock::Install(nullptr);
    GameTest::TearDown();
  }
  // The service of one start; the programs it runs are recorded and answer `exitStatus`.
  std::unique_ptr<DesktopNotificationService> Service(bool userTimers, const std::string& bus,
                                                      int exitStatus = 0) {
    DesktopNotificationOptions o;
    o.busAddress = bus;
    o.userTimers = userTimers;
    o.run = [this, exitStatus](const std::vector<std::string>& argv) {
      runs.push_back(argv);
      return exitStatus;
    };
    auto s = std::make_unique<DesktopNotificationService>(o);
    s->RegisterChannel(kChannel);
    s->SetReceivedHandler([this](int id) { shown.push_back(id); });
    return s;
  }
  // Steps frames until what the service started on its workers has landed.
  void Settle(DesktopNotificationService& s) {
    ASSERT_TRUE(StepUntil([p = &s] { return !p->Busy(); }, 600)) << "the service's work never landed";
  }
  void PollAndSettle(DesktopNotificationService& s) {
    s.Poll();
    Settle(s);
  }
  LocalNotification Reminder(const char* title = "Your wobbler misses you!",
                             const char* text = "Come back and stumble your way to the crown.") const {
    return {title, text, "icon_large", clock->Now() + hours(24)};
  }
  std::shared_ptr<ManualWallClock> clock;
  std::vector<std::vector<std::string>> runs;
  std::vector<int> shown;
};

TEST_F(DesktopReminderTest, WithAUserSessionEachReminderIsATimerStartedByArgumentVector) {
  auto s = Service(true, "unix:path=/nonexistent");
  const int id = s->Schedule(Reminder(), kChannel.id);
  ASSERT_GT(id, 0);
  Settle(*s);
  ASSERT_EQ(runs.size(), 1u);
  const std::vector<std::string> expected{"systemd-run",
                                          "--user",
                                          "--quiet",
                                          "--collect",
                                          "--unit=wobble-reminder-1798354800-" + std::to_string(id),
                                          "--description=Wobble Party reminder",
                                          "--on-calendar=2026-12-27 07:00:00 UTC",
                                          "--timer-property=AccuracySec=1s",
                                          "--",
                                          "busctl",
                                          "--user",
                                          "call",
                                          "--",
                                          "org.freedesktop.Notifications",
                                          "/org/freedesktop/Notifications",
                                          "org.freedesktop.Notifications",
                                          "Notify",
                                          "susssasa{sv}i",
                                          "Wobble Party",
                                          "0",
                                          "icon_large",
                                          "Your wobbler misses you!",
                                          "Come back and stumble your way to the crown.",
                                          "0",
                                          "0",
                                          "-1"};
  EXPECT_EQ(runs[0], expected);
  EXPECT_TRUE(s->PendingReminders().empty()) << "the timer shows it, not the game";
  // A second start a few hours on adds a second timer; the first one stays.
  clock->Advance(hours(3));
  EXPECT_GT(s->Schedule(Reminder(), kChannel.id), id);
  Settle(*s);
  EXPECT_EQ(runs.size(), 2u);
}

// What the timer runs at the due time, run now against the test's bus instead of the user's.
TEST_F(DesktopReminderTest, TheTimersCommandShowsTheReminderThroughTheNotificationService) {
  TestNotificationBus bus;
  ASSERT_TRUE(bus.ok()) << bus.error();
  auto s = Service(true, bus.address());
  std::vector<std::string> argv =
      s->TimerCommand(Reminder("Crowns are waiting", "Win a tournament today."), 7);
  const auto busctl = std::find(argv.begin(), argv.end(), "busctl");
  ASSERT_NE(busctl, argv.end());
  argv.erase(argv.begin(), busctl);
  ASSERT_EQ(argv[1], "--user");
  argv[1] = "--address=" + bus.address();
  if (RunProgram({"busctl", "--version"}) != 0) GTEST_SKIP() << "no busctl here";
  EXPECT_EQ(RunProgram(argv), 0);
  const auto got = bus.Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].appName, "Wobble Party");
  EXPECT_EQ(got[0].summary, "Crowns are waiting");
  EXPECT_EQ(got[0].body, "Win a tournament today.");
  EXPECT_EQ(got[0].icon, "icon_large");
}

TEST_F(DesktopReminderTest, TextSystemdWouldExpandOrAFailedTimerLeavesTheReminderToTheGame) {
  auto s = Service(true, "unix:path=/nonexistent");
  for (const char* title : {"100% wobble", "$HOME sweet home", "back\\slash", "line\nbreak"}) {
    runs.clear();
    s->Schedule(Reminder(title), kChannel.id);
    Settle(*s);
    EXPECT_TRUE(runs.empty()) << title;
  }
  auto failing = Service(true, "unix:path=/nonexistent", /*exitStatus=*/1);
  failing->Schedule(Reminder(), kChannel.id);
  Settle(*failing);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_EQ(failing->PendingReminders().size(), 5u) << "all five kept in the store for the game to show";
  EXPECT_EQ(failing->Schedule(Reminder(), "no_such_channel"), 0);
}

TEST_F(DesktopReminderTest, ADueReminderReachesTheNotificationServiceOnTheBus) {
  TestNotificationBus bus;
  ASSERT_TRUE(bus.ok()) << bus.error();
  auto s = Service(false, bus.address());
  const int id = s->Schedule(Reminder(), kChannel.id);
  ASSERT_GT(id, 0);
  EXPECT_TRUE(runs.empty()) << "no user session: no timer";
  clock->Advance(hours(24) - std::chrono::seconds(1));
  PollAndSettle(*s);
  EXPECT_TRUE(bus.Received().empty()) << "not due yet";
  clock->Advance(std::chrono::seconds(1));
  PollAndSettle(*s);
  const auto got = bus.Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].appName, "Wobble Party");
  EXPECT_EQ(got[0].icon, "icon_large");
  EXPECT_EQ(got[0].summary, "Your wobbler misses you!");
  EXPECT_EQ(got[0].body, "Come back and stumble your way to the crown.");
  EXPECT_EQ(shown, std::vector<int>{id});
  EXPECT_TRUE(s->PendingReminders().empty());
  PollAndSettle(*s);
  EXPECT_EQ(bus.Received().size(), 1u) << "shown once";
}

TEST_F(DesktopReminderTest, OneDueWhileTheGameWasClosedIsShownAtTheNextStart) {
  int id = 0;
  {
    // The first run ends with no notification service anywhere: the reminder waits in the store.
    auto first = Service(false, "unix:path=/nonexistent/bus");
    id = first->Schedule(Reminder(), kChannel.id);
    clock->Advance(hours(30));
    PollAndSettle(*first);
    EXPECT_EQ(first->PendingReminders().size(), 1u);
  }
  TestNotificationBus bus;
  ASSERT_TRUE(bus.ok()) << bus.error();
  auto next = Service(false, bus.address());
  PollAndSettle(*next);
  ASSERT_EQ(bus.Received().size(), 1u);
  EXPECT_EQ(bus.Received()[0].summary, "Your wobbler misses you!");
  EXPECT_EQ(shown, std::vector<int>{id});
  EXPECT_TRUE(next->PendingReminders().empty());
}

TEST_F(DesktopReminderTest, TextThatIsNotUtf8NeverReachesTheBus) {
  TestNotificationBus bus;
  ASSERT_TRUE(bus.ok()) << bus.error();
  EXPECT_EQ(ShowDesktopNotification(bus.address(), "Wobble Party", "icon_large", "bad \xff\xfe", "text"), 0u);
  EXPECT_GT(ShowDesktopNotification(bus.address(), "Wobble Party", "icon_large", "good", "text"), 0u);
  EXPECT_EQ(bus.Received().size(), 1u);
}

// A user manager or a notification service that takes its time holds no frame: the program and the bus are
// reached from a worker, and what they answer lands in a later frame.
TEST_F(DesktopReminderTest, ScheduleAndPollReturnBeforeTheProgramOrTheBusAnswers) {
  struct Gates {
    std::promise<void> run, show;
    std::shared_future<void> runOpen = run.get_future().share(), showOpen = show.get_future().share();
    std::atomic<int> runs{0}, shows{0};
  };
  auto g = std::make_shared<Gates>();
  DesktopNotificationOptions o;
  o.userTimers = true;
  o.run = [g](const std::vector<std::string>&) {
    g->runOpen.wait_for(std::chrono::seconds(5));
    ++g->runs;
    return 1;  // no timer after all: the game keeps it
  };
  o.show = [g](const std::string&, const std::string&, const std::string&, const std::string& title,
               const std::string&) -> unsigned {
    g->showOpen.wait_for(std::chrono::seconds(5));
    ++g->shows;
    return title.empty() ? 0 : 42;
  };
  DesktopNotificationService s(o);
  s.RegisterChannel(kChannel);
  s.SetReceivedHandler([this](int id) { shown.push_back(id); });

  const int id = s.Schedule(Reminder(), kChannel.id);
  EXPECT_GT(id, 0);
  EXPECT_EQ(g->runs, 0) << "Schedule waited for systemd-run";
  EXPECT_TRUE(s.Busy());
  g->run.set_value();
  Settle(s);
  EXPECT_EQ(g->runs, 1);
  ASSERT_EQ(s.PendingReminders().size(), 1u) << "a failed timer leaves the reminder to the game";

  clock->Advance(hours(24));
  s.Poll();
  EXPECT_EQ(g->shows, 0) << "Poll waited for the bus";
  s.Poll();  // one on its way is not sent twice
  g->show.set_value();
  Settle(s);
  EXPECT_EQ(g->shows, 1);
  EXPECT_EQ(shown, std::vector<int>{id});
  EXPECT_TRUE(s.PendingReminders().empty());
}

}  // namespace
}  // namespace wobble
