#pragma once
// The device's local notification service: reminders scheduled for a time, shown by the system whether or not
// the game runs then. A phone build plugs its OS scheduler in behind this interface; desktops have
// DesktopNotificationService (desktop_notifications.hpp); until one is installed, a recorder keeps every
// request in memory and shows nothing, so tests and tools never reach the host. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/wall_clock.hpp"

namespace wobble {

struct NotificationChannel {
  std::string id, name, description;
  int importance = 4;  // 0..5; 4 is "high"
  bool operator==(const NotificationChannel&) const = default;
};

struct LocalNotification {
  std::string title, text, largeIcon;
  WallTime fireTime{};
  bool operator==(const LocalNotification&) const = default;
};

class LocalNotificationService {
 public:
  virtual ~LocalNotificationService() = default;
  // Registering a channel again is harmless.
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  // Schedules the notification on a registered channel; its id (1 and up), or 0 when it was refused.
  virtual int Schedule(const LocalNotification& n, const std::string& channelId) = 0;
  // Called with the id of each notification shown while the game runs.
  virtual void SetReceivedHandler(std::function<void(int id)> handler) = 0;
  // The id of the notification the game was opened from, 0 when it was not.
  virtual int LastNotificationIntent() const = 0;
  // Shows what has come due; the game calls it every frame.
  virtual void Poll() {}
};

// Keeps the channels and notifications it is given; Poll "shows" the due ones (received handler included).
class RecordingNotificationService : public LocalNotificationService {
 public:
  struct Scheduled {
    int id = 0;
    LocalNotification notification;
    std::string channelId;
    bool shown = false;
  };
  void RegisterChannel(const NotificationChannel& channel) override;
  int Schedule(const LocalNotification& n, const std::string& channelId) override;
  void SetReceivedHandler(std::function<void(int id)> handler) override { received_ = std::move(handler); }
  int LastNotificationIntent() const override { return openedFrom; }
  void Poll() override;

  const std::vector<NotificationChannel>& channels() const { return channels_; }
  const std::vector<Scheduled>& scheduled() const { return scheduled_; }
  int openedFrom = 0;  // what LastNotificationIntent answers

 private:
  std::vector<NotificationChannel> channels_;
  std::vector<Scheduled> scheduled_;
  std::function<void(int)> received_;
};

namespace LocalNotifications {
// The installed service, else the process's default recorder.
LocalNotificationService& Current();
// Null puts a fresh default recorder back.
void Install(std::shared_ptr<LocalNotificationService> service);
}  // namespace LocalNotifications

}  // namespace wobble
