/*
 * Delivers a rewarded ad's events to its handlers and keeps the process's current provider. Each
 * ad shares a RewardedAdEvents block with whatever raises its events; every raise runs the handler
 * under the block's lock, and Clear takes the same lock, which is how it can wait for a running
 * handler. The provider has a lock of its own, held only while the pointer is copied or swapped.
 */
#include "platform/services/rewarded_video.hpp"

#include <utility>

namespace wobble {

std::string_view RewardedEventName(RewardedEvent event) {
  switch (event) {
    case RewardedEvent::Initialised:
      return "initialised";
    case RewardedEvent::Loaded:
      return "loaded";
    case RewardedEvent::FailedToLoad:
      return "failed to load";
    case RewardedEvent::Opened:
      return "opened";
    case RewardedEvent::Earned:
      return "earned";
    case RewardedEvent::Closed:
      return "closed";
    case RewardedEvent::FailedToShow:
      return "failed to show";
  }
  // Reached only by a value outside the enumeration, since each named one returns above.
  return "unknown";
}

void RewardedAdEvents::Set(RewardedAdHandlers handlers) {
  std::lock_guard lock(mutex_);
  handlers_ = std::move(handlers);
  // Records that Set was called, not what it was given: HasHandlers is true even if every handler
  // is empty.
  set_ = true;
}

void RewardedAdEvents::Clear(bool adGone) {
  RewardedAdHandlers old;
  {
    // Taking the lock waits for a handler running on another thread.
    std::lock_guard lock(mutex_);
    old = std::move(handlers_);
    handlers_ = {};
    set_ = false;
    // One way only: a plain Clear leaves the mark as it is, and Set does not take it back.
    if (adGone) gone_ = true;
  }
  // What the handlers held goes outside the lock.
}

bool RewardedAdEvents::HasHandlers() const {
  std::lock_guard lock(mutex_);
  return set_;
}

bool RewardedAdEvents::AdGone() const {
  std::lock_guard lock(mutex_);
  return gone_;
}

void RewardedAdEvents::RaiseLoaded() {
  // Held through the handler's run, as in the other raises. A handler must therefore not wait for
  // a thread that is itself setting or clearing handlers here, or neither gets on.
  std::lock_guard lock(mutex_);
  if (handlers_.onLoaded) handlers_.onLoaded();
}

void RewardedAdEvents::RaiseFailedToLoad(const std::string& message) {
  std::lock_guard lock(mutex_);
  if (handlers_.onFailedToLoad) handlers_.onFailedToLoad(message);
}

void RewardedAdEvents::RaiseOpening() {
  std::lock_guard lock(mutex_);
  if (handlers_.onOpening) handlers_.onOpening();
}

void RewardedAdEvents::RaiseEarnedReward(double amount, const std::string& type) {
  std::lock_guard lock(mutex_);
  if (handlers_.onEarnedReward) handlers_.onEarnedReward(amount, type);
}

void RewardedAdEvents::RaiseClosed() {
  std::lock_guard lock(mutex_);
  if (handlers_.onClosed) handlers_.onClosed();
}

void RewardedAdEvents::RaiseFailedToShow(const std::string& message) {
  std::lock_guard lock(mutex_);
  if (handlers_.onFailedToShow) handlers_.onFailedToShow(message);
}

void RewardedAdEvents::Raise(RewardedEvent event, const std::string& message, double amount,
                             const std::string& type) {
  switch (event) {
    case RewardedEvent::Initialised:
      break;  // the provider's, not an ad's
    case RewardedEvent::Loaded:
      RaiseLoaded();
      break;
    case RewardedEvent::FailedToLoad:
      RaiseFailedToLoad(message);
      break;
    case RewardedEvent::Opened:
      RaiseOpening();
      break;
    case RewardedEvent::Earned:
      RaiseEarnedReward(amount, type);
      break;
    case RewardedEvent::Closed:
      RaiseClosed();
      break;
    case RewardedEvent::FailedToShow:
      RaiseFailedToShow(message);
      break;
  }
}

RewardedAd::RewardedAd(std::string unitId) : unitId_(std::move(unitId)) {}

RewardedAd::~RewardedAd() {
  // The block may outlive the ad in a raiser's hands; it is left empty and marked gone, so late
  // events reach nobody.
  events_->Clear(/*adGone=*/true);
}

namespace RewardedVideo {
namespace {
std::mutex gMutex;
// Callers hold gMutex while they use the reference.
std::shared_ptr<RewardedVideoProvider>& Current() {
  static std::shared_ptr<RewardedVideoProvider> provider;
  return provider;
}
}  // namespace

void SetProvider(std::shared_ptr<RewardedVideoProvider> provider) {
  // Declared outside the locked scope, so the old provider is released after the unlock and its
  // destructor may call back into Provider or SetProvider.
  std::shared_ptr<RewardedVideoProvider> old;
  {
    std::lock_guard lock(gMutex);
    old = std::exchange(Current(), std::move(provider));
  }
}

std::shared_ptr<RewardedVideoProvider> Provider() {
  std::lock_guard lock(gMutex);
  // The caller's copy keeps the provider alive even if another replaces it meanwhile.
  return Current();
}

}  // namespace RewardedVideo
}  // namespace wobble
