#pragma once
// The two analytics components. `Analytics` starts the main SDK (design and progression events), makes the
// first run's crown grant and sets the level A/B flag; `SecondaryAnalytics` sends the login event and offers
// the level and custom events. Both are one per process: the first copy survives scene changes, a later copy
// destroys its own object. Senders reach the events through AnalyticsSink::Current(), which is the
// analytics' own sink while `Analytics` lives and the setting `analytics` is on.
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class AnalyticsFanOut;
class CollectorSink;
class SceneObject;
class Subscription;

class Analytics : public Component, public ProcessSingleton<Analytics> {
 public:
  static constexpr int kFirstRunCrowns = 20;
  // In the user data folder.
  static constexpr const char* kEventLogName = "events.jsonl";

  Analytics();
  ~Analytics() override;
  static Analytics* m_Instance() { return Instance(); }

  // The wait for the deferred SDK start; empty once the start has run.
  std::unique_ptr<Subscription> IniDis;
  // 1 after the first run's grant in this process, else 0; the main menu reads it.
  int LevelAbTestValue = 0;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  // The SDK has started: events now reach the event log (and the collector); until then they are held.
  bool IsInitialized() const;
  // The collector outlet while a collector is configured and the SDK has started, else null.
  CollectorSink* Collector() const { return collector_.get(); }

 private:
  void InitializeSdk();

  std::shared_ptr<AnalyticsFanOut> fanOut_;
  std::shared_ptr<CollectorSink> collector_;
};

class SecondaryAnalytics : public Component, public ProcessSingleton<SecondaryAnalytics> {
 public:
  static SecondaryAnalytics* instance() { return Instance(); }

  void Awake() override;
  void Start() override;  // LoginEvent

  void LoginEvent();
  void LevelUp(int lvlNumber);
  // Named after gameMode, or the standard level parameter when gameMode is empty.
  void LevelStart(int lvlNumber, std::string_view gameMode = {});
  void LevelEnd(int lvlNumber);
  // Event eventName with one parameter named percent whose value is score; logged first.
  void CustomEvent(std::string_view eventName, std::string_view percent, int score);
};

// The splash screen's one call: adds Analytics, then SecondaryAnalytics, to its service object, so the
// first-run grant is made before anything reads the crowns.
void AddAnalyticsServices(SceneObject& services);

// The player's typed name as analytics hides it: empty while none is stored or when it is under three bytes
// (so short a text would mask pieces of ordinary event names and identifies no one).
std::string TypedNameToHide();

}  // namespace wobble
