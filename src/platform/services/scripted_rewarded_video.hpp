#pragma once
// A rewarded-video provider that raises the events a script says, where and when it says: for tests in any
// folder and for developer tools.
//
//   auto videos = std::make_shared<ScriptedRewardedVideo>();   // the default script:
//   RewardedVideo::SetProvider(videos);                         //   every load succeeds at once,
//                                                               //   every show: opened, earned(10, "coins"),
//                                                               closed
//   videos->FailLoads(2);                                       // the next two loads fail ("No fill")
//   videos->ShowScript = [](int) { return ScriptedRewardedVideo::Steps{
//       {RewardedEvent::Opened}, {RewardedEvent::Closed}}; };   // closed before the reward
//
// A step is one event and where it is raised (`on`):
//   Caller  inside the call that causes it (Initialise, Load, Show), on the calling thread; `delay` unused;
//   Main    on the main thread in a later frame, once `delay` seconds of unscaled game time have passed since
//   the
//           call (posted to the main-thread queue and re-posted each frame until due);
//   Worker  on one of the provider's own threads (`worker` picks one, -1 takes them in turn), `delay` seconds
//   of
//           real time after the call.
// Each step's delay counts from the call, so steps on different threads may arrive in any order: that is the
// point of a stress script. A step's message is used by the failures, amount and type by earned. Steps still
// raise (into no handlers, and are recorded) after their ad object is gone, as an SDK's queued callbacks do;
// Main steps are dropped once the provider is gone.
//
// An ad is loaded from its Loaded step until it is shown; a Show of an ad that is not loaded raises
// FailedToShow at once ("not loaded") instead of the script. Every raised event is recorded with the thread
// it was raised on and the ad it belongs to; loads, shows and initialisations are counted. Scripts are read
// on the calling thread when a call is made; change them on the main thread between calls.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/rewarded_video.hpp"

namespace wobble {

class SdkThread;

class ScriptedRewardedVideo : public RewardedVideoProvider,
                              public std::enable_shared_from_this<ScriptedRewardedVideo> {
 public:
  enum class On { Caller, Main, Worker };
  struct Step {
    RewardedEvent event = RewardedEvent::Loaded;
    On on = On::Caller;
    double delay = 0;
    std::string message = "scripted failure";
    double amount = 10;
    std::string type = "coins";
    int worker = -1;
  };
  using Steps = std::vector<Step>;

  struct Raised {
    RewardedEvent event;
    int ad = 0;  // 1, 2, ... in creation order; 0 for the provider's Initialised
    std::thread::id thread;
    double amount = 0;
    std::string type, message;
  };

  // workers: how many threads of its own it raises Worker steps on.
  explicit ScriptedRewardedVideo(int workers = 2);
  ~ScriptedRewardedVideo() override;

  // The script. Initialise raises InitialiseStep (its event is ignored: always Initialised). LoadScript gets
  // the provider-wide index of the load (0, 1, ...) and answers with a Loaded or FailedToLoad step;
  // ShowScript gets the index of the show and answers with the steps to raise.
  Step InitialiseStep{RewardedEvent::Initialised};
  std::function<Step(int load)> LoadScript;
  std::function<Steps(int show)> ShowScript;

  // Shorthands over the script: the next n loads fail with the message, later ones follow LoadScript.
  void FailLoads(int n, std::string message = "No fill");
  // Every load answers with this step (Loaded or FailedToLoad, with its thread and delay).
  void LoadAs(Step step);
  // Every show raises these steps.
  void ShowAs(Steps steps);
  // The default script: loads at once, shows raise opened, earned(10, "coins"), closed at once.
  static Steps DefaultShow();

  std::string Name() const override { return "scripted"; }
  void DisableMediationInitialisation() override;
  void Initialise(std::function<void()> onInitialised) override;
  std::unique_ptr<RewardedAd> CreateAd(const std::string& unitId) override;

  // Blocks until no Worker step is waiting or running (Main steps wait for frames).
  void WaitIdle();

  // Records, thread-safe.
  std::vector<Raised> RaisedEvents() const;
  std::vector<Raised> RaisedEvents(RewardedEvent event) const;
  int Count(RewardedEvent event) const;
  int Initialisations() const;
  int Loads() const;
  int Shows() const;
  int AdsCreated() const;
  bool MediationDisabled() const;
  std::vector<std::string> UnitIds() const;  // of every ad created, in order
  void ClearRecords();

 private:
  class Ad;
  friend class Ad;
  struct Shared;

  // Runs raise where and when the step says; Main steps are dropped once `dropped` answers true.
  void Schedule(const Step& step, std::function<void()> raise, std::function<bool()> dropped);
  Step NextLoad();
  Steps NextShow();

  std::shared_ptr<Shared> shared_;
  std::vector<std::unique_ptr<SdkThread>> workers_;
};

}  // namespace wobble
