#pragma once
// Rewarded videos. Callers follow one protocol: when IsRewardedAvailableToShow is false do nothing,
// otherwise clear it and call ShowRewardedAd, whose callback grants only on true.
#include <functional>

#include "platform/scene/component.hpp"

namespace wobble {

class AdsManager : public Component {
 public:
  // No video provider is wired in yet, so no video is ever offered.
  bool IsRewardedAvailableToShow = false;
  std::function<void(bool)> Callback;

  static AdsManager* Instance() { return instance_.get(); }
  void Awake() override { instance_ = this; }

  // Reports "no video" (false) to the caller on the main thread in this call.
  void ShowRewardedAd(std::function<void(bool)> callback);
  void SetTimeScaleToOne();

 private:
  static inline Ref<AdsManager> instance_;
};

}  // namespace wobble
