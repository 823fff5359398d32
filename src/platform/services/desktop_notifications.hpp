#pragma once
// Reminders on a Linux desktop. Where a systemd user session exists, each one becomes a transient user timer
// (systemd-run --user, started with an argument vector, never a shell) that shows it through the desktop's
// notification service at its time, whether the game runs then or not. Otherwise the game keeps it in the
// preference store and shows it over D-Bus (org.freedesktop.Notifications) when it comes due while the game
// runs, or at the next start after that. Main thread only; the programs and the bus are reached from a
// worker, so a slow or hung user manager or notification service never holds a frame.
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/tasks.hpp"
#include "platform/services/local_notifications.hpp"

namespace wobble {

struct DesktopNotificationOptions {
  std::string appName = "Wobble Party";
  // The bus to show notifications on; empty means the session bus of the environment.
  std::string busAddress;
  // Whether timers are scheduled with systemd-run; by default when a user manager runs
  // ($XDG_RUNTIME_DIR/systemd/private exists).
  bool userTimers = false;
  // Runs a program by argument vector and gives its exit status (tests record instead).
  std::function<int(const std::vector<std::string>& argv)> run;
  // Shows one notification on the bus and gives the id it got, 0 when it was not shown (tests record
  // instead). Runs on a worker.
  std::function<unsigned(const std::string& address, const std::string& appName, const std::string& icon,
                         const std::string& title, const std::string& text)>
      show;
  // The defaults of this environment.
  static DesktopNotificationOptions FromEnvironment();
};

class DesktopNotificationService : public LocalNotificationService {
 public:
  explicit DesktopNotificationService(
      DesktopNotificationOptions options = DesktopNotificationOptions::FromEnvironment());

  void RegisterChannel(const NotificationChannel& channel) override;
  int Schedule(const LocalNotification& n, const std::string& channelId) override;
  void SetReceivedHandler(std::function<void(int id)> handler) override { received_ = std::move(handler); }
  int LastNotificationIntent() const override { return 0; }  // a desktop notification opens nothing
  void Poll() override;

  // The reminders the game itself still has to show.
  const std::vector<std::pair<int, LocalNotification>>& PendingReminders();
  // The argument vector of the timer that shows n (empty when its text cannot travel in one).
  std::vector<std::string> TimerCommand(const LocalNotification& n, int id) const;
  // A timer being made or a reminder being shown on a worker; its outcome lands in a later frame.
  bool Busy() const;

 private:
  void Keep(int id, const LocalNotification& n);
  void Shown(int id, bool ok);
  void Load();
  std::vector<Subscription> work_;  // disposed with the service, so no outcome reaches a gone one
  int showing_ = 0;                 // the id of the reminder on its way to the bus
  bool loaded_ = false;
  std::vector<std::pair<int, LocalNotification>> pending_;  // as stored
  DesktopNotificationOptions options_;
  std::vector<std::string> channels_;
  std::function<void(int)> received_;
  bool failedThisRun_ = false;  // no notification service answered: the rest wait for the next start
};

// Shows one notification on the bus at `address` (the session bus when empty) through
// org.freedesktop.Notifications.Notify; the id the service gave, 0 when it could not be shown (one log line).
unsigned ShowDesktopNotification(const std::string& address, const std::string& appName,
                                 const std::string& icon, const std::string& title, const std::string& text);

// Runs argv[0] (looked up on PATH) with its arguments, output discarded, and waits: its exit status, or -1.
int RunProgram(const std::vector<std::string>& argv);

}  // namespace wobble
