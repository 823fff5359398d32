#include "ads/ads_manager.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ads/house_video.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/services/memory.hpp"
#include "services/memory_alert.hpp"

namespace wobble {
namespace {

double Now() {
  return Time::unscaledTimeAsDouble();
}

// An amount as the SDK's text of a number: "10", "2.5".
std::string AmountText(double amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", amount);
  return text;
}

template <class F>
std::function<void(bool)> Take(F& callback) {
  std::function<void(bool)> taken = std::move(callback);
  callback = nullptr;
  return taken;
}

}  // namespace

AdsManager::AdsManager()
    : RewardedAdUnitId_IOS(Settings::Get().rewardedAdUnitIdIos),
      RewardedAdUnitId_Android(Settings::Get().rewardedAdUnitIdAndroid),
      heavyMethod(Tasks::Run([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kHeavyMethodMilliseconds));
        return kHeavyMethodResult;
      })) {}

AdsManager::~AdsManager() {
  Release(/*answerPending=*/false);
}

std::vector<Subscription*> AdsManager::Slots() {
  return {&InitialiserDis, &RReqDis,     &RShoDis,        &RLoadedDis, &REarnedDis,
          &RLoadOkDis,     &ROpeningDis, &RShowFailedDis, &RClosedDis};
}

bool AdsManager::LowMemory() {
  const MemoryAlert* alert = MemoryAlert::Instance();
  return alert && alert->LowerOnce;
}

// The engine's release of unreferenced assets, and the allocator's trim for the garbage collection.
void AdsManager::ReleaseAssets() {
  DeviceMemory::UnloadUnusedAssets();
  DeviceMemory::Trim();
}

void AdsManager::Awake() {
  if (!ClaimInstance(this)) return;
  mainThread_ = std::this_thread::get_id();
}

void AdsManager::Start() {
  if (Instance() != this) return;
  // The current provider as this controller starts; the desktop's house video when none is set.
  provider_ = RewardedVideo::Provider();
  if (!provider_) provider_ = HouseVideoProvider::Default();
  RewardedAdUnitId =
      RunningPlatform::Get() == RuntimePlatform::IPhone ? RewardedAdUnitId_IOS : RewardedAdUnitId_Android;
  Defer(InitialiserDis, [](AdsManager& a) {
    if (LowMemory()) {
      a.provider_->DisableMediationInitialisation();
      return;
    }
    Logger::Info("Ads Initialization");
    const Ref<AdsManager> self = &a;
    const uint64_t epoch = a.epoch_;
    a.provider_->Initialise([self, epoch] {
      MainThread::Post([self, epoch] {
        AdsManager* m = self.get();
        if (!m || m->epoch_ != epoch) return;
        m->CreateAndLoadRewardedAd();
        m->InitialiserDis.Dispose();
      });
    });
  });
}

void AdsManager::OnDestroy() {
  Release(/*answerPending=*/false);
}

void AdsManager::Defer(Subscription& slot, std::function<void(AdsManager&)> work) {
  slot.Dispose();
  const Ref<AdsManager> self = this;
  const uint64_t epoch = epoch_;
  slot = heavyMethod.ObserveOnMainThread().Subscribe([self, epoch, work = std::move(work)](const int&) {
    AdsManager* a = self.get();
    if (!a || a->epoch_ != epoch) return;
    ++a->continuationsRun_;
    if (std::this_thread::get_id() != a->mainThread_) ++a->continuationsOffMain_;
    work(*a);
  });
}

RewardedAdHandlers AdsManager::HandlersFor(int video) {
  // Each handler runs on the raising thread and only copies a Ref and posts; the rest is main-thread work.
  const Ref<AdsManager> self = this;
  const uint64_t epoch = epoch_;
  auto post = [self, epoch](Subscription AdsManager::*slot, std::function<void(AdsManager&)> work) {
    MainThread::Post([self, epoch, slot, work = std::move(work)]() mutable {
      AdsManager* a = self.get();
      if (!a || a->epoch_ != epoch) return;
      a->Defer(a->*slot, std::move(work));
    });
  };
  RewardedAdHandlers h;
  h.onLoaded = [post, video] {
    post(&AdsManager::RLoadOkDis, [video](AdsManager& a) { a.HandleRewardedAdLoaded(video); });
  };
  h.onFailedToLoad = [post, video](const std::string& message) {
    post(&AdsManager::RLoadedDis,
         [video, message](AdsManager& a) { a.HandleRewardedAdFailedToLoad(video, message); });
  };
  h.onOpening = [post, video] {
    post(&AdsManager::ROpeningDis, [video](AdsManager& a) { a.HandleRewardedAdOpening(video); });
  };
  h.onEarnedReward = [post, video](double amount, const std::string& type) {
    post(&AdsManager::REarnedDis,
         [video, amount, type](AdsManager& a) { a.HandleUserEarnedReward(video, amount, type); });
  };
  h.onClosed = [post, video] {
    post(&AdsManager::RClosedDis, [video](AdsManager& a) { a.HandleRewardedAdClosed(video); });
  };
  h.onFailedToShow = [post, video](const std::string& message) {
    post(&AdsManager::RShowFailedDis,
         [video, message](AdsManager& a) { a.HandleRewardedAdFailedToShow(video, message); });
  };
  return h;
}

// ---------------------------------------------------------------- loading

void AdsManager::CreateAndLoadRewardedAd() {
  if (LowMemory() || !provider_) return;
  retryAt_ = -1;  // this load is the retry
  Defer(RReqDis, [](AdsManager& a) {
    a.RetireCurrentAd();
    a.rewardedAd = a.provider_->CreateAd(a.RewardedAdUnitId);
    a.currentVideo_ = ++a.videosMade_;
    if (!a.rewardedAd) {
      // As a failed load: tried again later, so the gate does not stay shut for the rest of the process.
      Logger::Info("the rewarded video provider made no ad");
      a.retryAt_ = Now() + a.retryDelay_;
      a.retryDelay_ = std::min(a.retryDelay_ * 2, kLongestRetrySeconds);
      a.RReqDis.Dispose();
      return;
    }
    a.rewardedAd->SetHandlers(a.HandlersFor(a.currentVideo_));
    a.RewardedRequest = RewardedAdRequest{};
    a.rewardedAd->Load(a.RewardedRequest);
    a.RReqDis.Dispose();
  });
}

// The video being replaced: one still showing, or whose action waits for a late reward, is kept (handlers and
// all) until that is over; any other goes now.
void AdsManager::RetireCurrentAd() {
  if (!rewardedAd) return;
  if (Awaited(currentVideo_)) {
    retired_.push_back({currentVideo_, std::move(rewardedAd)});
  } else {
    rewardedAd->ClearHandlers();
    rewardedAd.reset();
  }
  currentVideo_ = 0;
}

bool AdsManager::Awaited(int video) const {
  return Showing(video) || std::any_of(closing_.begin(), closing_.end(),
                                       [video](const Closing& c) { return c.video == video; });
}

void AdsManager::HandleRewardedAdLoaded(int video) {
  if (video != currentVideo_) {
    Logger::Info("HandleRewardedAdLoaded event of an earlier video ignored");
    return;
  }
  Logger::Info("HandleRewardedAdLoaded event received");
  retryDelay_ = kFirstRetrySeconds;
  IsRewardedAvailableToShow = true;
  RLoadOkDis.Dispose();
}

void AdsManager::HandleRewardedAdFailedToLoad(int video, const std::string& message) {
  if (video != currentVideo_) {
    Logger::Info("HandleRewardedAdFailedToLoad event of an earlier video ignored");
    return;
  }
  Time::SetTimeScale(1);
  if (LowMemory()) return;
  ReleaseAssets();
  Logger::Info("HandleRewardedAdFailedToLoad event received with message: " + message);
  // Only the video being shown has an action; a load failing while it shows is reported to it.
  if (Showing(video) && Callback) {
    showing_ = 0;
    Take(Callback)(false);
  }
  IsRewardedAvailableToShow = true;
  retryAt_ = Now() + retryDelay_;
  retryDelay_ = std::min(retryDelay_ * 2, kLongestRetrySeconds);
  RLoadedDis.Dispose();
}

// ---------------------------------------------------------------- showing

void AdsManager::ShowRewardedAd(std::function<void(bool)> callback) {
  if (LowMemory()) {
    if (callback) callback(false);
    return;
  }
  // A newer request cancels an older one still waiting: the older one hears false rather than nothing.
  if (std::function<void(bool)> older = Take(pendingShow_)) older(false);
  pendingShow_ = std::move(callback);
  Defer(RShoDis, [](AdsManager& a) {
    std::function<void(bool)> requester = Take(a.pendingShow_);
    if (a.showing_ != 0) {
      // A video is up already (the caller skipped the protocol): this request gets no video.
      if (requester) requester(false);
      return;
    }
    if (a.rewardedAd && a.rewardedAd->IsLoaded()) {
      a.IsRewardedAvailableToShow = false;
      a.Callback = std::move(requester);
      a.showing_ = a.currentVideo_;
      Time::SetTimeScale(0);
      a.rewardedAd->Show();
    } else {
      a.IsRewardedAvailableToShow = true;
      if (requester) requester(false);
    }
  });
}

void AdsManager::HandleRewardedAdOpening(int video) {
  if (!Showing(video)) {
    Logger::Info("HandleRewardedAdOpening event of an earlier video ignored");
    return;
  }
  Logger::Info("HandleRewardedAdOpening event received");
  ROpeningDis.Dispose();
}

void AdsManager::HandleRewardedAdFailedToShow(int video, const std::string& message) {
  if (!Showing(video)) {
    Logger::Info("HandleRewardedAdFailedToShow event of an earlier video ignored");
    return;
  }
  Time::SetTimeScale(1);
  if (LowMemory()) return;
  ReleaseAssets();
  Logger::Info("HandleRewardedAdFailedToShow event received with message: " + message);
  showing_ = 0;
  if (std::function<void(bool)> action = Take(Callback)) action(false);
  IsRewardedAvailableToShow = true;
  CreateAndLoadRewardedAd();
  RShowFailedDis.Dispose();
}

void AdsManager::HandleUserEarnedReward(int video, double amount, const std::string& type) {
  Logger::Info("HandleRewardedAdRewarded event received for " + AmountText(amount) + " " + type);
  std::function<void(bool)> action;
  if (Showing(video)) {
    Time::SetTimeScale(1);
    action = Take(Callback);
  } else {
    // A late reward: the video has closed, its action waits aside for up to 0.5 s.
    auto it = std::find_if(closing_.begin(), closing_.end(),
                           [video](const Closing& c) { return c.video == video; });
    if (it != closing_.end()) {
      action = std::move(it->callback);
      closing_.erase(it);
    }
  }
  if (action) rewards_.push_back({Now() + kRewardDelay, std::move(action)});
  REarnedDis.Dispose();
}

void AdsManager::DelayedReward() {
  const double now = Now();
  std::vector<std::function<void(bool)>> due;
  for (auto it = rewards_.begin(); it != rewards_.end();) {
    if (it->at <= now + 1e-9) {
      due.push_back(std::move(it->callback));
      it = rewards_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& action : due)
    if (action) action(true);
}

void AdsManager::HandleRewardedAdClosed(int video) {
  if (!Showing(video)) {
    Logger::Info("HandleRewardedAdClosed event of an earlier video ignored");
    return;
  }
  Time::SetTimeScale(1);
  if (LowMemory()) return;
  ReleaseAssets();
  Logger::Info("HandleRewardedAdClosed event received");
  showing_ = 0;
  // Closing calls back nothing; an action not paid yet waits 0.5 s for a late reward, then goes uncalled.
  if (std::function<void(bool)> action = Take(Callback))
    closing_.push_back({video, std::move(action), Now() + kCallbackClearDelay});
  IsRewardedAvailableToShow = true;
  CreateAndLoadRewardedAd();
  RClosedDis.Dispose();
}

void AdsManager::SetTimeScaleToOne() {
  Time::SetTimeScale(1);
}

// ---------------------------------------------------------------- each frame: the timers

void AdsManager::Update() {
  if (Instance() != this) return;
  const double now = Now();
  DelayedReward();
  closing_.erase(std::remove_if(closing_.begin(), closing_.end(),
                                [now](const Closing& c) { return c.clearAt <= now + 1e-9; }),
                 closing_.end());
  // A kept video goes once it is neither shown nor awaited.
  for (auto it = retired_.begin(); it != retired_.end();) {
    if (Awaited(it->video)) {
      ++it;
      continue;
    }
    it->ad->ClearHandlers();
    it = retired_.erase(it);
  }
  if (retryAt_ >= 0 && now + 1e-9 >= retryAt_) {
    retryAt_ = -1;
    CreateAndLoadRewardedAd();
  }
}

// ---------------------------------------------------------------- releasing

void AdsManager::ForceDispose() {
  Release(/*answerPending=*/true);
}

void AdsManager::Release(bool answerPending) {
  ++epoch_;
  // Handlers first: whatever the provider raises from now on reaches nothing.
  if (rewardedAd) rewardedAd->ClearHandlers();
  for (Retired& r : retired_)
    if (r.ad) r.ad->ClearHandlers();
  for (Subscription* s : Slots()) s->Dispose();
  rewardedAd.reset();
  retired_.clear();
  currentVideo_ = 0;
  retryAt_ = -1;
  closing_.clear();
  std::function<void(bool)> pending = Take(pendingShow_);
  std::function<void(bool)> shown = Take(Callback);
  showing_ = 0;
  if (!answerPending) return;
  if (pending) pending(false);
  if (shown) shown(false);
}

WOBBLE_REGISTER_COMPONENT(AdsManager, WOBBLE_FIELD(RewardedAdUnitId_IOS),
                          WOBBLE_FIELD(RewardedAdUnitId_Android))

}  // namespace wobble
