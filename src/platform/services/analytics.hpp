#pragma once
// Where the game's analytics events go: the design and progression events of the main SDK and the login,
// level and custom events of the second one. The installed sink receives them; until a real one is
// installed, a recorder keeps them in memory and sends nothing anywhere. Main thread only.
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace wobble {

enum class ProgressionStatus : int { Start = 1, Complete = 2, Fail = 3 };

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;

  // Main SDK.
  virtual void DesignEvent(std::string_view name) = 0;
  // progression02 empty when the event has one string.
  virtual void ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                std::string_view progression02 = {}) = 0;
  // Second SDK.
  virtual void LoginEvent() = 0;
  virtual void LevelUp(int level) = 0;
  virtual void LevelStart(int level, std::string_view gameMode = {}) = 0;
  virtual void LevelEnd(int level) = 0;
  // `percent` names the event's one parameter, `score` is its value.
  virtual void CustomEvent(std::string_view name, std::string_view percent, int score) = 0;

  // The sink events go to: the installed one, else the default recorder.
  static AnalyticsSink& Current();
  // Null puts the default recorder back.
  static void Install(std::shared_ptr<AnalyticsSink> sink);
};

struct AnalyticsEvent {
  enum class Kind : int { Design, Progression, Login, LevelUp, LevelStart, LevelEnd, Custom };
  Kind kind = Kind::Design;
  std::string name;  // design and custom events
  ProgressionStatus status = ProgressionStatus::Start;
  std::string progression01, progression02;
  int level = 0;
  std::string gameMode;
  std::string percent;
  int score = 0;

  bool operator==(const AnalyticsEvent&) const = default;
};

// One event as one line of JSON, without its line break: "time" (the text given, UTC), "sdk" ("main" for
// design and progression events, else "secondary"), "event" ("design", "progression", "login", "level_up",
// "level_start", "level_end", "custom"), then the event's own fields: "name"; "status" (1..3) with
// "progression01" and, when not empty, "progression02"; "parameters", an object: the level events name theirs
// "level" (a level start names it after its game mode when one is given), a custom event names its one
// parameter after `percent`.
std::string AnalyticsJsonLine(const AnalyticsEvent& event, std::string_view timeUtc);

// Turns each call into an AnalyticsEvent and hands it to Add: the base of sinks that keep or forward records.
class AnalyticsEventSink : public AnalyticsSink {
 public:
  void DesignEvent(std::string_view name) override;
  void ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                        std::string_view progression02 = {}) override;
  void LoginEvent() override;
  void LevelUp(int level) override;
  void LevelStart(int level, std::string_view gameMode = {}) override;
  void LevelEnd(int level) override;
  void CustomEvent(std::string_view name, std::string_view percent, int score) override;

 protected:
  virtual void Add(AnalyticsEvent e) = 0;
};

class AnalyticsRecorder : public AnalyticsEventSink {
 public:
  // The newest 4096 events since the last clear, oldest first.
  const std::deque<AnalyticsEvent>& Recorded() const { return events_; }
  void Clear() { events_.clear(); }

  // The recorder that is current while no other sink is installed.
  static AnalyticsRecorder& Default();

 protected:
  void Add(AnalyticsEvent e) override;

 private:
  std::deque<AnalyticsEvent> events_;
};

}  // namespace wobble
