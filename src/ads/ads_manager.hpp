#pragma once
// Rewarded videos. Callers follow one protocol: when IsRewardedAvailableToShow is false do nothing,
// otherwise clear it and call ShowRewardedAd, whose callback grants only on true.
#include <functional>

#include "platform/runtime/tasks.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class AdsManager : public Component {
 public:
  // No video provider is wired in yet, so no video is ever offered.
  bool IsRewardedAvailableToShow = false;
  std::function<void(bool)> Callback;
  // Main-thread continuations still on their way: start-up, the load request, show and close, a failed
  // load, the reward.
  Subscription InitialiserDis, RReqDis, RShoDis, RLoadedDis, REarnedDis;

  static AdsManager* Instance() { return instance_.get(); }
  void Awake() override { instance_ = this; }
  void OnDestroy() override { ForceDispose(); }

  // Reports "no video" (false) to the caller on the main thread in this call.
  void ShowRewardedAd(std::function<void(bool)> callback);
  void SetTimeScaleToOne();
  // Releases what it holds when memory runs low: every continuation still on its way is cancelled. With no
  // provider there are no video handlers to detach yet.
  void ForceDispose();

 private:
  static inline Ref<AdsManager> instance_;
};

}  // namespace wobble
