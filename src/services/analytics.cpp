/*
 * Installs one event sink for the process and opens its outlets a little later, so that start-up
 * does not wait for it. Awake puts the fan-out in place, a background task then brings
 * InitializeSdk back to the main thread, Update pumps the fan-out, and OnDestroy withdraws it. The
 * secondary component keeps no sink of its own: it forwards to whichever one is current at the
 * time of the call.
 */
#include "services/analytics.hpp"

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "core/prefs_keys.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/runtime/tasks.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/analytics_sinks.hpp"
#include "platform/store/preference_store.hpp"

namespace wobble {

namespace {

constexpr size_t kShortestHiddenName = 3;

// The deferred background task of the SDK start: it only puts the start into a later frame.
const Task<int>& heavyMethod() {
  static const Task<int> task = Tasks::Run([] {
    std::this_thread::sleep_for(std::chrono::seconds(0));
    return 10;
  });
  return task;
}

}  // namespace

// Trims spaces and tabs from both ends before measuring: " Bob " has first = 1 and its last letter
// at 3, giving "Bob", while " Al " shrinks to two bytes and comes back empty.
std::string TypedNameToHide() {
  if (!Pref::UserName.Exists()) return {};
  std::string name = Pref::UserName.Get();
  const size_t first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
  return name.size() < kShortestHiddenName ? std::string() : name;
}

// ---------------------------------------------------------------- Analytics

Analytics::Analytics() = default;
Analytics::~Analytics() = default;

void Analytics::Awake() {
  // A refused copy leaves here with fanOut_ null, which Update, OnDestroy and IsInitialized all
  // test for.
  if (!ClaimInstance(this)) return;
  if (!Settings::Get().analytics) {
    Logger::Info("analytics: off in the settings; no event is sent");
    return;
  }
  fanOut_ = std::make_shared<AnalyticsFanOut>();
  // The mask goes in before the sink is installed, so no event can arrive ahead of it.
  fanOut_->HideText(&TypedNameToHide);
  AnalyticsSink::Install(fanOut_);
  IniDis = std::make_unique<Subscription>(heavyMethod().ObserveOnMainThread().Subscribe([this](const int&) {
    InitializeSdk();
    IniDis.reset();
  }));
}

void Analytics::OnEnable() {
  // The stored marker limits the grant to one run. The analytics setting plays no part: with
  // events off, the crowns are still given.
  if (Instance() != this || Pref::LevelAbTested.Exists()) return;
  // Saved together: a marker saved without the crowns would never grant them again.
  Prefs::Transaction together;
  Pref::LevelAbTested.Set(1);
  LevelAbTestValue = 1;
  Pref::TotalCrowns.Set(kFirstRunCrowns);
}

void Analytics::Update() {
  // Unscaled time keeps the pump's clock moving while the game is paused at time scale 0.
  if (fanOut_) fanOut_->Pump(Time::unscaledTimeAsDouble());
}

void Analytics::OnDestroy() {
  // The pending callback captures a bare this, so the subscription must go before the object does.
  IniDis.reset();
  // Withdraws the sink only if it is still this one; another installed since stays in place.
  if (fanOut_ && &AnalyticsSink::Current() == fanOut_.get()) AnalyticsSink::Install(nullptr);
}

bool Analytics::IsInitialized() const {
  return fanOut_ && fanOut_->IsOpen();
}

void Analytics::InitializeSdk() {
  std::vector<std::shared_ptr<AnalyticsLineSink>> outlets{
      std::make_shared<EventLogSink>(Paths::UserDataDir() / kEventLogName)};
  const std::string& url = Settings::Get().analyticsCollectorUrl;
  if (!url.empty()) {
    collector_ = std::make_shared<CollectorSink>(url);
    outlets.push_back(collector_);
  }
  fanOut_->Open(std::move(outlets));
  Logger::Info(std::string("analytics: started; events go to the local event log") +
               (collector_ ? " and the collector" : ""));
}

// ---------------------------------------------------------------- SecondaryAnalytics

void SecondaryAnalytics::Awake() {
  ClaimInstance(this);
}

void SecondaryAnalytics::Start() {
  if (instance() == this) LoginEvent();
}

void SecondaryAnalytics::LoginEvent() {
  AnalyticsSink::Current().LoginEvent();
}

void SecondaryAnalytics::LevelUp(int lvlNumber) {
  AnalyticsSink::Current().LevelUp(lvlNumber);
}

void SecondaryAnalytics::LevelStart(int lvlNumber, std::string_view gameMode) {
  AnalyticsSink::Current().LevelStart(lvlNumber, gameMode);
}

void SecondaryAnalytics::LevelEnd(int lvlNumber) {
  AnalyticsSink::Current().LevelEnd(lvlNumber);
}

void SecondaryAnalytics::CustomEvent(std::string_view eventName, std::string_view percent, int score) {
  // This line goes to the logger and not through the sink, so the typed name has to be masked here
  // as well. "Spin", "coins" and 50 give "CustomEvent===Spin-coins-50".
  Logger::Info(MaskText(
      "CustomEvent===" + std::string(eventName) + "-" + std::string(percent) + "-" + std::to_string(score),
      TypedNameToHide()));
  AnalyticsSink::Current().CustomEvent(eventName, percent, score);
}

void AddAnalyticsServices(SceneObject& services) {
  services.AddComponent<Analytics>();
  services.AddComponent<SecondaryAnalytics>();
}

WOBBLE_REGISTER_COMPONENT(Analytics)
WOBBLE_REGISTER_COMPONENT(SecondaryAnalytics)

}  // namespace wobble
