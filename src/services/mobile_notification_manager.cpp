/*
 * Picks one reminder at random when the component starts and hands it to the device's notification
 * service, which Update then polls. Awake stores the outcome of the singleton claim in owner_, and
 * both Start and Update do nothing without it, so a surplus copy schedules no second reminder. The
 * texts are plain member lists that Create fills from the two functions below.
 */
#include "services/mobile_notification_manager.hpp"

#include <algorithm>
#include <chrono>

#include "core/prefs_keys.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/wall_clock.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/services/local_notifications.hpp"

namespace wobble {

// Add, remove or move a title together with its text in ReminderTexts: Start pairs them by index
// and ignores the surplus of the longer list.
const std::vector<std::string>& ReminderTitles() {
  static const std::vector<std::string> titles{
      "Your wobbler misses you!",
      "The course is ready",
      "A new day, a new prize",
      "Crowns are waiting",
  };
  return titles;
}

const std::vector<std::string>& ReminderTexts() {
  static const std::vector<std::string> texts{
      "Come back and stumble your way to the crown.",
      "Nineteen rivals are stretching at the start line. Join them!",
      "Your daily reward can be collected now.",
      "Win a tournament today and wear the crown.",
  };
  return texts;
}

MobileNotificationManager* MobileNotificationManager::Create() {
  if (MobileNotificationManager* existing = Instance()) return existing;
  auto* m = SceneObject::Create("MobileNotificationManager")->AddComponent<MobileNotificationManager>();
  // Filled in after AddComponent, so Start must run later than these lines; with either list empty
  // it schedules nothing.
  m->title = ReminderTitles();
  m->description = ReminderTexts();
  return m;
}

void MobileNotificationManager::Awake() {
  owner_ = ClaimInstance(this);
}

void MobileNotificationManager::Start() {
  if (!owner_) return;
  // A title without its text (or the reverse) is never sent: the shorter list decides.
  const int count = static_cast<int>(std::min(title.size(), description.size()));
  if (count == 0) {
    Logger::Info("MobileNotificationManager: no reminder texts, nothing scheduled");
    return;
  }
  // Its own generator: a reminder's pick must not shift the game's seeded draws.
  Rng pick(static_cast<uint32_t>(Clock::Now().time_since_epoch().count()));
  // One index serves both lists, which keeps a title with its own text: with the four pairs above
  // it is 0 to 3.
  const int a = pick.Range(0, count);
  currTitle = title[a];
  currDescription = description[a];
  TriggerNotification(currTitle, currDescription, kDelayHours);
}

void MobileNotificationManager::Update() {
  if (owner_) LocalNotifications::Current().Poll();
}

void MobileNotificationManager::TriggerNotification(const std::string& titleText, const std::string& text,
                                                    int hours) {
  LocalNotificationService& service = LocalNotifications::Current();
  // The channel is registered before Schedule refers to it by id, and again on each call.
  service.RegisterChannel({kChannelId, kChannelName, kChannelDescription, kChannelImportance});
  LocalNotification n{titleText, text, kLargeIcon, Clock::Now() + std::chrono::hours(hours)};
  // An id of 0 means the service did not take the reminder. That is only logged, and the steps
  // below still run.
  if (service.Schedule(n, kChannelId) == 0)
    Logger::Info("MobileNotificationManager: the reminder was refused");
  // The handler captures nothing, so it does not depend on this component still being alive when a
  // notification arrives.
  service.SetReceivedHandler(
      [](int id) { Logger::Info("\n\nNotification received" + std::to_string(id) + "\n\n"); });
  if (service.LastNotificationIntent() != 0) Logger::Info("Android app shown notification successfully");
}

void MobileNotificationManager::NotificationAuth() {
  Pref::NotifAuthRequested.Set(1);
}

WOBBLE_REGISTER_COMPONENT(MobileNotificationManager, WOBBLE_FIELD(title), WOBBLE_FIELD(description));

}  // namespace wobble
