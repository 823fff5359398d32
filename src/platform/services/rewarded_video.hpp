#pragma once
// Rewarded videos as a mobile ads SDK offers them: a provider that initialises and makes rewarded ad objects,
// each of which loads one video, shows it once and raises the SDK's events: loaded, failed to load (message),
// opened, earned (amount, type), closed, failed to show (message).
//
// Threading contract:
//   - The game calls the provider and its ads on the main thread (Initialise, CreateAd, SetHandlers, Load,
//     IsLoaded, Show, ClearHandlers, destruction).
//   - Events may be raised on ANY thread: the main thread (inside the call that caused them or later), or a
//     thread of the SDK's own. A handler must only do thread-safe work (post to the main thread).
//   - ClearHandlers (and destroying the ad) waits for a handler running on another thread to return; after it
//     no handler of that ad runs again. Raising from inside a handler, or clearing from inside one, is
//     allowed.
//
// The process has one current provider (SetProvider); with none set the game picks its own default. A phone
// build plugs the vendor SDK in behind RewardedVideoProvider; desktops have the game's house video, and
// tests and developer tools the scripted provider (scripted_rewarded_video.hpp).
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace wobble {

// The SDK's events, for records and scripts.
enum class RewardedEvent { Initialised, Loaded, FailedToLoad, Opened, Earned, Closed, FailedToShow };
std::string_view RewardedEventName(RewardedEvent event);

struct RewardedAdHandlers {
  std::function<void()> onLoaded;
  std::function<void(const std::string& message)> onFailedToLoad;
  std::function<void()> onOpening;
  std::function<void(double amount, const std::string& type)> onEarnedReward;
  std::function<void()> onClosed;
  std::function<void(const std::string& message)> onFailedToShow;
};

// An ad request: a plain one carries no keywords or extras.
struct RewardedAdRequest {
  bool operator==(const RewardedAdRequest&) const = default;
};

// The handlers of one ad, shared between the ad and whatever raises its events (an SDK thread may outlive the
// ad object: it then raises into nothing). Every Raise is serialised with Set and Clear.
class RewardedAdEvents {
 public:
  void Set(RewardedAdHandlers handlers);
  // Waits for a handler running on another thread; from then on nothing is raised. Also marks the ad gone
  // when `adGone` (its object was destroyed), which raisers may read to drop work.
  void Clear(bool adGone = false);
  bool HasHandlers() const;
  bool AdGone() const;

  void RaiseLoaded();
  void RaiseFailedToLoad(const std::string& message);
  void RaiseOpening();
  void RaiseEarnedReward(double amount, const std::string& type);
  void RaiseClosed();
  void RaiseFailedToShow(const std::string& message);
  // The event named, with the arguments it takes (the others are ignored).
  void Raise(RewardedEvent event, const std::string& message = {}, double amount = 0,
             const std::string& type = {});

 private:
  // Recursive: a handler may raise or clear on its own thread.
  mutable std::recursive_mutex mutex_;
  RewardedAdHandlers handlers_;
  bool set_ = false;
  bool gone_ = false;
};

class RewardedAd {
 public:
  explicit RewardedAd(std::string unitId);
  // Clears the handlers (waiting for one running elsewhere): a destroyed ad raises nothing more.
  virtual ~RewardedAd();
  RewardedAd(const RewardedAd&) = delete;
  RewardedAd& operator=(const RewardedAd&) = delete;

  const std::string& UnitId() const { return unitId_; }

  // Replaces the handlers.
  void SetHandlers(RewardedAdHandlers handlers) { events_->Set(std::move(handlers)); }
  void ClearHandlers() { events_->Clear(); }
  bool HasHandlers() const { return events_->HasHandlers(); }

  // Asks for one video; later raises loaded or failed to load.
  virtual void Load(const RewardedAdRequest& request) = 0;
  // True from loaded until shown; thread-safe.
  virtual bool IsLoaded() const = 0;
  // Shows the loaded video; later raises opened, earned and closed, or failed to show.
  virtual void Show() = 0;

 protected:
  const std::shared_ptr<RewardedAdEvents>& Events() const { return events_; }

 private:
  std::string unitId_;
  std::shared_ptr<RewardedAdEvents> events_ = std::make_shared<RewardedAdEvents>();
};

class RewardedVideoProvider {
 public:
  virtual ~RewardedVideoProvider() = default;
  virtual std::string Name() const = 0;
  // Tells the SDK not to start its mediation adapters when it initialises (the low-memory start-up says this
  // and initialises nothing).
  virtual void DisableMediationInitialisation() {}
  // Starts the SDK; onInitialised is raised once, on any thread, when it is ready.
  virtual void Initialise(std::function<void()> onInitialised) = 0;
  // A new ad object for the unit id, with no handlers and nothing loaded.
  virtual std::unique_ptr<RewardedAd> CreateAd(const std::string& unitId) = 0;
};

namespace RewardedVideo {

// The process's current provider; null puts "none set" back. Thread-safe.
void SetProvider(std::shared_ptr<RewardedVideoProvider> provider);
// Null when none is set (the game then uses its default).
std::shared_ptr<RewardedVideoProvider> Provider();

}  // namespace RewardedVideo

}  // namespace wobble
