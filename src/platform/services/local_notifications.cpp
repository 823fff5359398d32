/*
 * Keeps the process's one notification service, and the in-memory recorder used while no other is
 * installed. Schedule accepts entries only for a channel registered before it, and Poll passes the
 * id of each entry that has come due to the received handler, once.
 */
#include "platform/services/local_notifications.hpp"

#include <algorithm>

namespace wobble {
namespace {

std::shared_ptr<LocalNotificationService>& Installed() {
  static std::shared_ptr<LocalNotificationService> service = std::make_shared<RecordingNotificationService>();
  return service;
}

}  // namespace

void RecordingNotificationService::RegisterChannel(const NotificationChannel& channel) {
  auto same = [&](const NotificationChannel& c) { return c.id == channel.id; };
  if (auto it = std::find_if(channels_.begin(), channels_.end(), same); it != channels_.end())
    *it = channel;
  else
    channels_.push_back(channel);
}

int RecordingNotificationService::Schedule(const LocalNotification& n, const std::string& channelId) {
  auto known = [&](const NotificationChannel& c) { return c.id == channelId; };
  if (std::none_of(channels_.begin(), channels_.end(), known)) return 0;
  // Entries are never removed, so the count gives unique ids: the first is 1, the third 3, and 0
  // stays free to mean refused.
  const int id = static_cast<int>(scheduled_.size()) + 1;
  scheduled_.push_back({id, n, channelId, false});
  return id;
}

void RecordingNotificationService::Poll() {
  const WallTime now = Clock::Now();
  for (Scheduled& s : scheduled_) {
    // An entry whose time equals now is already due.
    if (s.shown || s.notification.fireTime > now) continue;
    s.shown = true;
    if (received_) received_(s.id);
  }
}

namespace LocalNotifications {

LocalNotificationService& Current() {
  return *Installed();
}

void Install(std::shared_ptr<LocalNotificationService> service) {
  Installed() = service ? std::move(service) : std::make_shared<RecordingNotificationService>();
}

}  // namespace LocalNotifications
}  // namespace wobble
