#pragma once
// Rewarded videos. One AdsManager per process (a later copy destroys its own object; it survives
// scene changes) keeps one rewarded video of the current provider loaded (the interface is
// platform/services/rewarded_video.hpp; the desktop house video serves when none is set), shows it on
// request with game time stopped, and reports the outcome to the requester's action: true when the viewer
// earned the reward, false when no video could be shown. Callers follow one protocol:
//
//   AdsManager* ads = AdsManager::Instance();
//   if (!ads || !ads->IsRewardedAvailableToShow) return;
//   ads->IsRewardedAvailableToShow = false;
//   ads->ShowRewardedAd([self = Ref<Me>(this)](bool earned) { if (self && earned) self->Grant(); });
//
// Threading: the provider raises its events on any thread. A handler only posts the event to the main thread;
// there it is deferred into the event kind's own slot ("defer X into slot S": dispose S, subscribe to the
// completion of heavyMethod observed on the main thread with X, keep the handle in S, so a newer deferral
// into S cancels an older one not yet run), and X does all the work: time scale, asset release, flags,
// callbacks. Only the availability flag is read by callers directly; it is atomic.
//
// Timing (unscaled time, so a pause screen holding game time at 0 holds none of it):
//   - a reward is paid 0.1 s after its event's continuation ran;
//   - on close, the video's still-unpaid action is kept aside and dropped uncalled 0.5 s after the close's
//     continuation ran. A "late" reward is an earned event of that video whose continuation runs within those
//     0.5 s: it still pays (0.1 s later, even if that is past the 0.5 s). One arriving after is not paid.
//     The action moves aside at the close, so a next video's action never receives an earlier video's reward;
//   - a failed load is retried after 5 s, then 10, 20, 40 and 60 s at most; a successful load resets it.
//     Closing or failing to show reloads at once.
// Events of a video that is no longer the current or shown one are logged and ignored, and duplicates find
// nothing left to do: an action is called at most once.
//
// Low-memory mode (MemoryAlert::Instance()->LowerOnce): nothing is initialised, loaded or shown,
// and ShowRewardedAd answers false at once.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/tasks.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"
#include "platform/services/rewarded_video.hpp"

namespace wobble {

class AdsManager : public Component, public ProcessSingleton<AdsManager> {
 public:
  static constexpr float kRewardDelay = 0.1f;
  static constexpr float kCallbackClearDelay = 0.5f;
  static constexpr float kFirstRetrySeconds = 5;
  static constexpr float kLongestRetrySeconds = 60;
  static constexpr int kHeavyMethodMilliseconds = 300;
  static constexpr int kHeavyMethodResult = 10;

  // Per platform, from the settings (16 lowercase hex digits each); the one in use is chosen at start: the
  // iOS id on an iPhone, else the Android id (desktops too).
  std::string RewardedAdUnitId_IOS, RewardedAdUnitId_Android;
  std::string RewardedAdUnitId;
  // The current video, replaced on every reload.
  std::unique_ptr<RewardedAd> rewardedAd;
  // The request of the last load.
  RewardedAdRequest RewardedRequest;
  // The callers' gate: true while a request may be made.
  std::atomic<bool> IsRewardedAvailableToShow{false};
  // The reward action of the video being shown; null otherwise.
  std::function<void(bool)> Callback;
  // A worker task sleeping 0.3 s and yielding 10, made with the controller; every deferral waits for it.
  Task<int> heavyMethod;
  // Pending main-thread continuations: start-up, the load request, the show request, a failed load, the
  // reward.
  Subscription InitialiserDis, RReqDis, RShoDis, RLoadedDis, REarnedDis;
  // The other event kinds' own slots: loaded, opening, failed to show, closed.
  Subscription RLoadOkDis, ROpeningDis, RShowFailedDis, RClosedDis;

  AdsManager();
  ~AdsManager() override;

  static AdsManager* Instance() { return ProcessSingleton<AdsManager>::Instance(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Shows the loaded video and later calls callback(true) (the reward was earned) or callback(false) (no
  // video could be shown); closing early calls nothing. Low-memory mode: callback(false) at once.
  void ShowRewardedAd(std::function<void(bool)> callback);
  void SetTimeScaleToOne();
  // Releases everything (the memory watchdog's low-memory shutdown): detaches the handlers from every video
  // held and releases them, disposes every subscription handle, cancels the retry and the pending clears,
  // and answers false to a show request still pending and to the action of a video being shown, so no
  // placement waits for an answer that cannot come. A reward already earned is still paid.
  void ForceDispose();
  // Pays the rewards whose 0.1 s have passed (called each frame).
  void DelayedReward();
  // A requester may still hear back: its request waits to be shown, its video is up, or closed with its
  // action waiting for a late reward, or a reward is about to be paid. A placement that holds its own clock
  // still while its video is on its way reads this.
  bool AnswerPending() const { return pendingShow_ || Callback || !closing_.empty() || !rewards_.empty(); }

  // For tests and tools.
  RewardedVideoProvider* provider() const { return provider_.get(); }
  // How long the next failed load waits before its retry.
  float nextRetrySeconds() const { return retryDelay_; }
  bool retryPending() const { return retryAt_ >= 0; }
  // Continuations run so far, and how many of them ran off the thread this controller woke on.
  int continuationsRun() const { return continuationsRun_; }
  int continuationsOffMainThread() const { return continuationsOffMain_; }
  // Every subscription handle, for checks over all of them.
  std::vector<Subscription*> Slots();

 private:
  struct Closing {
    int video = 0;
    std::function<void(bool)> callback;
    double clearAt = 0;
  };
  struct Reward {
    double at = 0;
    std::function<void(bool)> callback;
  };
  struct Retired {
    int video = 0;
    std::unique_ptr<RewardedAd> ad;
  };

  static bool LowMemory();
  static void ReleaseAssets();
  // Defer X into slot S.
  void Defer(Subscription& slot, std::function<void(AdsManager&)> work);
  // Handlers for an event raised on any thread: post to the main thread, then defer into the slot.
  RewardedAdHandlers HandlersFor(int video);
  void CreateAndLoadRewardedAd();
  void RetireCurrentAd();
  bool Showing(int video) const { return video != 0 && video == showing_; }
  // Shown now, or closed with its action waiting for a late reward.
  bool Awaited(int video) const;
  void Release(bool answerPending);

  // The continuations of the SDK's events.
  void HandleRewardedAdLoaded(int video);
  void HandleRewardedAdFailedToLoad(int video, const std::string& message);
  void HandleRewardedAdOpening(int video);
  void HandleRewardedAdFailedToShow(int video, const std::string& message);
  void HandleUserEarnedReward(int video, double amount, const std::string& type);
  void HandleRewardedAdClosed(int video);

  std::shared_ptr<RewardedVideoProvider> provider_;
  int currentVideo_ = 0;  // the number of rewardedAd (1, 2, ... in creation order)
  int videosMade_ = 0;
  int showing_ = 0;     // the video being shown, 0 when none
  uint64_t epoch_ = 0;  // raised by ForceDispose: work posted before it is dropped
  std::function<void(bool)> pendingShow_;
  std::vector<Closing> closing_;
  std::vector<Reward> rewards_;
  std::vector<Retired> retired_;
  float retryDelay_ = kFirstRetrySeconds;
  double retryAt_ = -1;
  std::thread::id mainThread_;
  int continuationsRun_ = 0;
  int continuationsOffMain_ = 0;
};

}  // namespace wobble
