#pragma once
// The reminder: each start schedules one title and text, drawn from the lists, 24 hours ahead through the
// device's local notification service. Earlier reminders stay scheduled. One per process: the first copy
// survives scene changes, a later copy destroys its own object.
#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class MobileNotificationManager : public Component, public ProcessSingleton<MobileNotificationManager> {
 public:
  static MobileNotificationManager* Instance() { return ProcessSingleton::Instance(); }
  static MobileNotificationManager* m_instance() { return Instance(); }

  static constexpr const char* kChannelId = "default_channel_id";
  static constexpr const char* kChannelName = "Default Channel Name";
  static constexpr const char* kChannelDescription = "default channel description...";
  static constexpr const char* kLargeIcon = "icon_large";
  static constexpr int kChannelImportance = 4;  // high
  static constexpr int kDelayHours = 24;

  std::vector<std::string> title;
  std::vector<std::string> description;  // entry i belongs to title entry i
  std::string currTitle;
  std::string currDescription;

  // The process's one, with the game's reminder texts (made by the splash screen's services).
  static MobileNotificationManager* Create();

  void Awake() override;
  void Start() override;
  void Update() override;

  // Schedules the pair `hours` from now.
  void TriggerNotification(const std::string& titleText, const std::string& text, int hours);
  // Remembers that the player was asked; no prompt is shown.
  void NotificationAuth();

 private:
  bool owner_ = false;
};

// The game's reminder texts, title i with text i.
const std::vector<std::string>& ReminderTitles();
const std::vector<std::string>& ReminderTexts();

}  // namespace wobble
