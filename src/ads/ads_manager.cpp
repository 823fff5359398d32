#include "ads/ads_manager.hpp"

#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void AdsManager::ShowRewardedAd(std::function<void(bool)> callback) {
  if (callback) callback(false);
}

void AdsManager::SetTimeScaleToOne() {
  Time::SetTimeScale(1);
}

void AdsManager::ForceDispose() {
  for (Subscription* s : {&InitialiserDis, &RReqDis, &RShoDis, &RLoadedDis, &REarnedDis}) s->Dispose();
}

WOBBLE_REGISTER_COMPONENT(AdsManager)

}  // namespace wobble
