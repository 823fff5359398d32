/*
 * Plays a rewarded video SDK from scripts: each load or show asks the provider for steps, and each
 * step names an event, a delay and the thread to raise it on. Ad turns a step into a closure that
 * updates the loaded flag, records the event and calls the handlers; Schedule runs it in the
 * caller, posts it to the main thread or hands it to a worker. Shared holds the records and
 * counters behind one mutex, so that work still under way can use them without the provider.
 */
#include "platform/services/scripted_rewarded_video.hpp"

#include <algorithm>
#include <atomic>

#include "platform/runtime/tasks.hpp"
#include "platform/runtime/time.hpp"
#include "platform/services/sdk_thread.hpp"

namespace wobble {

using Step = ScriptedRewardedVideo::Step;
using Steps = ScriptedRewardedVideo::Steps;

// What the provider's threads and posted work share with it; outlives the provider while work holds it.
struct ScriptedRewardedVideo::Shared {
  // Guards the fields below except alive, which is atomic so that the drop checks can read it
  // without locking.
  mutable std::mutex mutex;
  std::vector<Raised> raised;
  int initialisations = 0, loads = 0, shows = 0, ads = 0;
  int failLoadsLeft = 0;
  std::string failLoadMessage;
  bool mediationDisabled = false;
  std::vector<std::string> unitIds;
  size_t nextWorker = 0;
  std::atomic<bool> alive{true};

  void Record(RewardedEvent event, int ad, const Step& step) {
    std::lock_guard lock(mutex);
    // Keeps only the values the event carries, whatever else the step holds, along with the thread
    // that raised it.
    raised.push_back({event, ad, std::this_thread::get_id(), event == RewardedEvent::Earned ? step.amount : 0,
                      event == RewardedEvent::Earned ? step.type : std::string(),
                      event == RewardedEvent::FailedToLoad || event == RewardedEvent::FailedToShow
                          ? step.message
                          : std::string()});
  }
};

namespace {

// Main steps: re-posted each frame until their unscaled time has come; dropped once their ad has gone.
void PostWhenDue(double due, std::function<void()> raise, std::function<bool()> dropped) {
  MainThread::Post([due, raise = std::move(raise), dropped = std::move(dropped)]() mutable {
    // Tested on every pass, also the one on which the step is due.
    if (dropped && dropped()) return;
    // The tolerance absorbs rounding, which could cost an extra frame: 0.1 + 0.2 comes out
    // slightly above 0.3, yet a clock at 0.3 counts as due.
    if (Time::unscaledTimeAsDouble() + 1e-9 < due) {
      // The due time is absolute, so posting again does not lengthen the wait.
      PostWhenDue(due, std::move(raise), std::move(dropped));
      return;
    }
    raise();
  });
}

}  // namespace

// One scripted ad. It holds a shared pointer to the provider, so the provider lives at least as
// long as its ads.
class ScriptedRewardedVideo::Ad : public RewardedAd {
 public:
  Ad(std::string unitId, int index, std::shared_ptr<ScriptedRewardedVideo> provider)
      : RewardedAd(std::move(unitId)), index_(index), provider_(std::move(provider)) {}

  void Load(const RewardedAdRequest&) override {
    const Step step = provider_->NextLoad();
    const bool fails = step.event == RewardedEvent::FailedToLoad;
    // Any event other than a failure becomes Loaded; the step's delay and thread are kept.
    Raise(fails ? step : WithEvent(step, RewardedEvent::Loaded));
  }

  bool IsLoaded() const override { return state_->loaded.load(); }

  void Show() override {
    {
      std::lock_guard lock(provider_->shared_->mutex);
      // Counted before the loaded test, so a refused show uses up a script index too: after one
      // refusal, the first real show asks for index 1. NextShow relies on this having run.
      ++provider_->shared_->shows;
    }
    // Tests and takes the video in one step, so a second Show is refused until another load has
    // come through.
    if (!state_->loaded.exchange(false)) {
      Step refused{RewardedEvent::FailedToShow};
      refused.message = "not loaded";
      Raise(refused);
      return;
    }
    // All steps are scheduled now, so delays of main-thread steps count from this call, not from
    // the step before: 1 and 3 come due one and three seconds after Show.
    for (const Step& step : provider_->NextShow()) Raise(step);
  }

 private:
  struct State {
    std::atomic<bool> loaded{false};
  };
  static Step WithEvent(Step step, RewardedEvent event) {
    step.event = event;
    return step;
  }

  void Raise(const Step& step) {
    std::shared_ptr<RewardedAdEvents> events = Events();
    std::shared_ptr<State> state = state_;
    std::shared_ptr<Shared> shared = provider_->shared_;
    const int ad = index_;
    // Captures shared pointers and copies instead of the ad, which may be destroyed before the
    // step runs.
    auto raise = [events, state, shared, ad, step] {
      // The flag and the record come before the handlers, so a handler for Loaded already finds
      // IsLoaded true and its event recorded.
      if (step.event == RewardedEvent::Loaded) state->loaded = true;
      if (step.event == RewardedEvent::FailedToLoad) state->loaded = false;
      shared->Record(step.event, ad, step);
      events->Raise(step.event, step.message, step.amount, step.type);
    };
    // Raised even after the ad is gone (into no handlers, and recorded), as an SDK would; dropped only with
    // the provider.
    std::weak_ptr<Shared> watched = shared;
    provider_->Schedule(step, std::move(raise), [watched] {
      auto s = watched.lock();
      return !s || !s->alive;
    });
  }

  int index_;
  std::shared_ptr<ScriptedRewardedVideo> provider_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

ScriptedRewardedVideo::ScriptedRewardedVideo(int workers) : shared_(std::make_shared<Shared>()) {
  // At least one worker is made even for zero or less, as Schedule takes a remainder by their
  // number.
  for (int i = 0; i < std::max(1, workers); ++i)
    workers_.push_back(std::make_unique<SdkThread>("scripted rewarded video " + std::to_string(i)));
}

ScriptedRewardedVideo::~ScriptedRewardedVideo() {
  // Set first, so main-thread steps still posted are dropped on their next pass, while the workers
  // are being shut down.
  shared_->alive = false;
  workers_.clear();  // drops what is not due yet, waits for what runs
}

Steps ScriptedRewardedVideo::DefaultShow() {
  return {{RewardedEvent::Opened}, {RewardedEvent::Earned}, {RewardedEvent::Closed}};
}

void ScriptedRewardedVideo::FailLoads(int n, std::string message) {
  std::lock_guard lock(shared_->mutex);
  // Replaces what was left of an earlier call; zero or less cancels it. With n = 2 the next two
  // loads fail, and the one after goes to the script.
  shared_->failLoadsLeft = std::max(0, n);
  shared_->failLoadMessage = std::move(message);
}

void ScriptedRewardedVideo::LoadAs(Step step) {
  LoadScript = [step](int) { return step; };
}

void ScriptedRewardedVideo::ShowAs(Steps steps) {
  ShowScript = [steps](int) { return steps; };
}

Step ScriptedRewardedVideo::NextLoad() {
  int index = 0;
  {
    std::lock_guard lock(shared_->mutex);
    // Forced failures advance the index as well, so after two of them on a new provider the script
    // is first asked for index 2.
    index = shared_->loads++;
    if (shared_->failLoadsLeft > 0) {
      --shared_->failLoadsLeft;
      Step failed{RewardedEvent::FailedToLoad};
      failed.message = shared_->failLoadMessage;
      return failed;
    }
  }
  // Called with the mutex released: the script may read counters such as Loads, which take the
  // same non-recursive mutex.
  return LoadScript ? LoadScript(index) : Step{RewardedEvent::Loaded};
}

Steps ScriptedRewardedVideo::NextShow() {
  int index = 0;
  {
    std::lock_guard lock(shared_->mutex);
    // Show has already counted this one, so the first show gets index 0.
    index = shared_->shows - 1;
  }
  return ShowScript ? ShowScript(index) : DefaultShow();
}

void ScriptedRewardedVideo::Schedule(const Step& step, std::function<void()> raise,
                                     std::function<bool()> dropped) {
  switch (step.on) {
    case On::Caller:
      // Runs before Schedule returns; the delay and the drop test play no part here.
      raise();
      return;
    case On::Main:
      PostWhenDue(Time::unscaledTimeAsDouble() + std::max(0.0, step.delay), std::move(raise),
                  std::move(dropped));
      return;
    case On::Worker: {
      size_t which = 0;
      {
        std::lock_guard lock(shared_->mutex);
        // A step without a worker of its own takes the next in turn, so with several workers the
        // steps of one show are spread over different threads.
        which = step.worker >= 0 ? static_cast<size_t>(step.worker) : shared_->nextWorker++;
      }
      // The remainder folds large numbers back: with two workers, 3 means worker 1. The drop test
      // is not passed on, as the destructor clears the workers itself.
      workers_[which % workers_.size()]->Post(std::move(raise), step.delay);
      return;
    }
  }
}

void ScriptedRewardedVideo::DisableMediationInitialisation() {
  std::lock_guard lock(shared_->mutex);
  shared_->mediationDisabled = true;
}

void ScriptedRewardedVideo::Initialise(std::function<void()> onInitialised) {
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->initialisations;
  }
  std::shared_ptr<Shared> shared = shared_;
  Step step = InitialiseStep;
  // The configured step decides only the thread and the delay; its event is overwritten.
  step.event = RewardedEvent::Initialised;
  auto raise = [shared, step, done = std::move(onInitialised)] {
    // Ad 0 stands for the provider, since CreateAd numbers ads from 1.
    shared->Record(RewardedEvent::Initialised, 0, step);
    if (done) done();
  };
  std::weak_ptr<Shared> watched = shared_;
  Schedule(step, std::move(raise), [watched] {
    auto s = watched.lock();
    return !s || !s->alive;
  });
}

std::unique_ptr<RewardedAd> ScriptedRewardedVideo::CreateAd(const std::string& unitId) {
  int index = 0;
  {
    std::lock_guard lock(shared_->mutex);
    index = ++shared_->ads;
    shared_->unitIds.push_back(unitId);
  }
  // shared_from_this needs the provider to be owned by a shared_ptr already; one on the stack
  // cannot create ads.
  return std::make_unique<Ad>(unitId, index, shared_from_this());
}

// Covers the workers only. Steps for the main thread still need frames to pass before they are
// raised.
void ScriptedRewardedVideo::WaitIdle() {
  for (auto& w : workers_) w->WaitIdle();
  // A step on one thread may not post to another, but a second pass costs nothing.
  for (auto& w : workers_) w->WaitIdle();
}

std::vector<ScriptedRewardedVideo::Raised> ScriptedRewardedVideo::RaisedEvents() const {
  std::lock_guard lock(shared_->mutex);
  // Returns a copy made under the lock, so the caller can go through it while workers add more.
  return shared_->raised;
}

std::vector<ScriptedRewardedVideo::Raised> ScriptedRewardedVideo::RaisedEvents(RewardedEvent event) const {
  std::vector<Raised> out;
  std::lock_guard lock(shared_->mutex);
  for (const Raised& r : shared_->raised)
    if (r.event == event) out.push_back(r);
  return out;
}

int ScriptedRewardedVideo::Count(RewardedEvent event) const {
  return static_cast<int>(RaisedEvents(event).size());
}

int ScriptedRewardedVideo::Initialisations() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->initialisations;
}

int ScriptedRewardedVideo::Loads() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->loads;
}

int ScriptedRewardedVideo::Shows() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->shows;
}

int ScriptedRewardedVideo::AdsCreated() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->ads;
}

bool ScriptedRewardedVideo::MediationDisabled() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->mediationDisabled;
}

std::vector<std::string> ScriptedRewardedVideo::UnitIds() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->unitIds;
}

void ScriptedRewardedVideo::ClearRecords() {
  std::lock_guard lock(shared_->mutex);
  // Empties the event list alone: Count starts again from 0, while the load, show and ad counters,
  // the unit ids and any pending forced failures carry on.
  shared_->raised.clear();
}

}  // namespace wobble
