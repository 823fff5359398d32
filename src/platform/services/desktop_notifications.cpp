/*
 * Schedules a reminder either as a systemd user timer or in a stored list that the game works
 * through itself. Schedule hands the timer command to a worker and falls back to Keep when the
 * text cannot travel in it, the program fails or the job throws. Poll starts at most one due entry
 * of that list at a time on a worker, and the result returns to Shown on the main thread. Shown
 * either removes the entry and tells the received handler, or ends showing for this run. The list
 * is loaded from the preferences on first use and written back whole after a change.
 */
#include "platform/services/desktop_notifications.hpp"

#include <dbus/dbus.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/runtime/logger.hpp"
#include "platform/services/spawn.hpp"
#include "platform/store/preference_store.hpp"

namespace wobble {
namespace {

// The reminders the game shows itself, kept across runs: [{"id", "title", "text", "icon", "due"}].
constexpr const char* kPendingKey = "PendingReminders";
// Stored so that numbering goes on across runs: with 7 stored, the next reminder gets 8.
constexpr const char* kLastIdKey = "ReminderLastId";
// Longest wait for the reply to Notify, which blocks its calling thread meanwhile.
constexpr int kBusTimeoutMs = 2000;
// A desktop with no way to show them would collect one a start; the newest few are plenty.
constexpr size_t kMaxPending = 16;

using Pending = std::vector<std::pair<int, LocalNotification>>;

Pending ReadPending() {
  Pending out;
  // With exceptions off, malformed text parses to a discarded value, which is not an array and so
  // reads as an empty list.
  const nlohmann::json j = nlohmann::json::parse(Prefs::GetString(kPendingKey, "[]"), nullptr, false);
  if (!j.is_array()) return out;
  for (const auto& e : j) {
    // An entry without an integer id, or below without a readable due time, is skipped on its own.
    if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer()) continue;
    const auto due = Clock::ParseIso8601(e.value("due", std::string()));
    if (!due) continue;
    out.push_back({e["id"].get<int>(),
                   {e.value("title", std::string()), e.value("text", std::string()),
                    e.value("icon", std::string()), *due}});
  }
  return out;
}

void WritePending(const Pending& pending) {
  nlohmann::json j = nlohmann::json::array();
  for (const auto& [id, n] : pending)
    j.push_back({{"id", id},
                 {"title", n.title},
                 {"text", n.text},
                 {"icon", n.largeIcon},
                 {"due", Clock::LocalIso8601(n.fireTime)}});
  Prefs::SetString(kPendingKey, j.dump());
}

// Text that systemd would take as it is: valid UTF-8 without control characters, and none of the characters
// it expands in a command line ('%' specifiers, '$' variables) or unescapes ('\').
bool TimerSafe(const std::string& s) {
  // This check stops at the first NUL, but the loop below walks the whole string and rejects a NUL
  // as a control character.
  if (!dbus_validate_utf8(s.c_str(), nullptr)) return false;
  // Unsigned, because the bytes of a multi-byte character could be negative as plain char and
  // would then count as below 0x20.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f || c == '%' || c == '$' || c == '\\') return false;
  return true;
}

// "2026-12-27 05:13:51 UTC": a calendar time every systemd reads.
std::string UtcCalendar(WallTime t) {
  const std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  gmtime_r(&s, &utc);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return buf;
}

}  // namespace

DesktopNotificationOptions DesktopNotificationOptions::FromEnvironment() {
  DesktopNotificationOptions o;
  std::error_code ec;
  // With the variable unset or empty, userTimers stays false; ec turns a failing lookup into false
  // instead of an exception.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    o.userTimers = std::filesystem::exists(std::filesystem::path(runtime) / "systemd" / "private", ec);
  o.run = RunProgram;
  o.show = ShowDesktopNotification;
  return o;
}

DesktopNotificationService::DesktopNotificationService(DesktopNotificationOptions options)
    : options_(std::move(options)) {
  // Empty functions are filled in here, so Schedule and Poll can call them without a check.
  if (!options_.run) options_.run = RunProgram;
  if (!options_.show) options_.show = ShowDesktopNotification;
}

bool DesktopNotificationService::Busy() const {
  // Finished subscriptions stay in work_ until the next job is started, so a non-empty list alone
  // does not mean busy.
  return std::any_of(work_.begin(), work_.end(), [](const Subscription& w) { return w.IsActive(); });
}

void DesktopNotificationService::RegisterChannel(const NotificationChannel& channel) {
  if (std::find(channels_.begin(), channels_.end(), channel.id) == channels_.end())
    channels_.push_back(channel.id);
}

std::vector<std::string> DesktopNotificationService::TimerCommand(const LocalNotification& n, int id) const {
  // One unsuitable text empties the whole vector, which Schedule takes as the sign to keep the
  // reminder in the game.
  if (!TimerSafe(n.title) || !TimerSafe(n.text) || !TimerSafe(n.largeIcon) || !TimerSafe(options_.appName))
    return {};
  // Time and id together name the unit: 1000 s after the epoch with id 3 gives
  // wobble-reminder-1000-3. Should the stored id start over, the time still tells units apart.
  const long long epoch =
      std::chrono::duration_cast<std::chrono::seconds>(n.fireTime.time_since_epoch()).count();
  // The words after the signature fill it in order: app name, 0 for replacing nothing, icon,
  // title, text, then two zeros as the entry counts of the empty actions and hints arrays, and -1
  // to leave the display time to the notification service.
  return {"systemd-run",
          "--user",
          "--quiet",
          "--collect",
          "--unit=wobble-reminder-" + std::to_string(epoch) + "-" + std::to_string(id),
          "--description=" + options_.appName + " reminder",
          "--on-calendar=" + UtcCalendar(n.fireTime),
          "--timer-property=AccuracySec=1s",
          "--",
          "busctl",
          "--user",
          "call",
          "--",  // busctl reads options anywhere before it: the timeout "-1" below would be one
          "org.freedesktop.Notifications",
          "/org/freedesktop/Notifications",
          "org.freedesktop.Notifications",
          "Notify",
          "susssasa{sv}i",
          options_.appName,
          "0",
          n.largeIcon,
          n.title,
          n.text,
          "0",
          "0",
          "-1"};
}

int DesktopNotificationService::Schedule(const LocalNotification& n, const std::string& channelId) {
  // An unregistered channel gives 0 before an id is used up.
  if (std::find(channels_.begin(), channels_.end(), channelId) == channels_.end()) return 0;
  const int id = Prefs::GetInt(kLastIdKey, 0) + 1;
  Prefs::SetInt(kLastIdKey, id);
  if (options_.userTimers) {
    if (std::vector<std::string> argv = TimerCommand(n, id); !argv.empty()) {
      // Dropping finished subscriptions here keeps work_ from growing with each reminder.
      std::erase_if(work_, [](const Subscription& w) { return !w.IsActive(); });
      // The job owns copies of run and argv, so the worker touches no member; only the callbacks
      // use this, on the main thread.
      work_.push_back(Tasks::Run([run = options_.run, argv = std::move(argv)] { return run(argv); })
                          .ObserveOnMainThread()
                          .Subscribe(
                              [this, id, n](const int& status) {
                                if (status != 0) Keep(id, n);  // the user manager shows it otherwise
                              },
                              [this, id, n](std::exception_ptr) { Keep(id, n); }));
      // Returned before the outcome is known; if the timer fails, Keep stores the reminder under
      // this same id.
      return id;
    }
  }
  Keep(id, n);
  return id;
}

void DesktopNotificationService::Keep(int id, const LocalNotification& n) {
  if (options_.userTimers)
    Logger::Info("reminder " + std::to_string(id) + ": no user timer, the game shows it when it is due");
  // Must come before the push: writing a list that was never loaded would overwrite the reminders
  // stored by earlier runs.
  Load();
  pending_.push_back({id, n});
  // Drops the entry stored longest, whatever its due time: a 17th reminder pushes out the first.
  if (pending_.size() > kMaxPending) pending_.erase(pending_.begin());
  WritePending(pending_);
}

void DesktopNotificationService::Load() {
  if (loaded_) return;
  loaded_ = true;
  pending_ = ReadPending();
}

const Pending& DesktopNotificationService::PendingReminders() {
  Load();
  return pending_;
}

void DesktopNotificationService::Poll() {
  // Ids from Schedule start at 1, so 0 is free to mean that nothing is being shown.
  if (failedThisRun_ || showing_ != 0) return;
  Load();
  const WallTime now = Clock::Now();
  // Takes the first due entry in stored order, not the one with the earliest time.
  const auto due =
      std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.second.fireTime <= now; });
  if (due == pending_.end()) return;
  // One at a time, in stored order; the next goes once this one has landed.
  // Plain copies: a lambda may not capture a structured binding in every compiler we build with.
  const int id = due->first;
  const auto n = due->second;
  showing_ = id;
  std::erase_if(work_, [](const Subscription& w) { return !w.IsActive(); });
  work_.push_back(Tasks::Run([show = options_.show, address = options_.busAddress, app = options_.appName,
                              n] { return show(address, app, n.largeIcon, n.title, n.text) != 0; })
                      .ObserveOnMainThread()
                      .Subscribe([this, id](const bool& ok) { Shown(id, ok); },
                                 [this, id](std::exception_ptr) { Shown(id, false); }));
}

void DesktopNotificationService::Shown(int id, bool ok) {
  // Cleared on failure too, since Poll starts nothing while it is set.
  showing_ = 0;
  if (!ok) {
    failedThisRun_ = true;  // kept for the next start
    return;
  }
  // Matched by id, not position, because Keep may have added or dropped entries while the worker
  // was busy.
  std::erase_if(pending_, [id](const auto& p) { return p.first == id; });
  WritePending(pending_);
  // Runs after the list is saved, so the handler already finds the reminder gone.
  if (received_) received_(id);
}

unsigned ShowDesktopNotification(const std::string& address, const std::string& appName,
                                 const std::string& icon, const std::string& title, const std::string& text) {
  // libdbus requires valid UTF-8 in string arguments, so bad text is turned away before a
  // connection is opened.
  for (const std::string* s : {&appName, &icon, &title, &text})
    if (!dbus_validate_utf8(s->c_str(), nullptr)) {
      Logger::Info("notification not shown: its text is not UTF-8");
      return 0;
    }
  DBusError err;
  dbus_error_init(&err);
  DBusConnection* c = nullptr;
  // The session bus call registers the connection itself; one opened by address has to be
  // registered separately. Both are private, so this function may close them.
  if (address.empty()) {
    c = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
  } else if ((c = dbus_connection_open_private(address.c_str(), &err)) && !dbus_bus_register(c, &err)) {
    dbus_connection_close(c);
    dbus_connection_unref(c);
    c = nullptr;
  }
  if (!c) {
    Logger::Info(std::string("notification not shown: no session bus (") + (err.message ? err.message : "") +
                 ")");
    dbus_error_free(&err);
    return 0;
  }
  // A connection registered with the bus ends the process by default when the bus goes away, which
  // would take the game down.
  dbus_connection_set_exit_on_disconnect(c, false);
  unsigned id = 0;
  DBusMessage* call =
      dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                   "org.freedesktop.Notifications", "Notify");
  if (call) {
    const char* app = appName.c_str();
    const char* ic = icon.c_str();
    const char* summary = title.c_str();
    const char* body = text.c_str();
    const dbus_uint32_t replaces = 0;
    const dbus_int32_t timeout = -1;
    DBusMessageIter it, sub;
    dbus_message_iter_init_append(call, &it);
    // The chain stops at the first append that fails, and then nothing is sent.
    bool ok = dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &app) &&
              dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces) &&
              dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &ic) &&
              dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &summary) &&
              dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &body);
    // Even empty arrays must be opened and closed, or the message would not match the signature
    // Notify expects.
    ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &sub) &&
         dbus_message_iter_close_container(&it, &sub);
    ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &sub) &&
         dbus_message_iter_close_container(&it, &sub);
    ok = ok && dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &timeout);
    // An error or timeout gives no reply, so id stays 0 and the reason is left in err for the log
    // line.
    DBusMessage* reply =
        ok ? dbus_connection_send_with_reply_and_block(c, call, kBusTimeoutMs, &err) : nullptr;
    if (reply) {
      dbus_uint32_t given = 0;
      if (dbus_message_get_args(reply, &err, DBUS_TYPE_UINT32, &given, DBUS_TYPE_INVALID)) id = given;
      dbus_message_unref(reply);
    }
    dbus_message_unref(call);
  }
  if (id == 0)
    Logger::Info(std::string("notification not shown: ") + (dbus_error_is_set(&err) && err.message
                                                                ? err.message
                                                                : "the notification service gave no id"));
  dbus_error_free(&err);
  dbus_connection_close(c);
  dbus_connection_unref(c);
  return id;
}

int RunProgram(const std::vector<std::string>& argv) {
  const pid_t pid = SpawnQuiet(argv);
  if (pid < 0) return -1;
  int status = 0;
  // A signal can interrupt the wait, which is then simply resumed; waiting also reaps the child.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A program ended by a signal has no exit status and counts as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace wobble
