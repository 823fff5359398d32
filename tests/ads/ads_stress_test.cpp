// The threading stress: the scripted provider raises every event from its own worker threads, at random
// moments (seeded) while frames run, in any order within a video; 1,000 requests go through the callers'
// protocol. Checked: every continuation and every reward action ran on the main thread; every request
// whose video earned is paid exactly once, every other one answered false once or (closed early) not at all;
// nothing lands on a requester that was destroyed mid-video or whose scene has gone.
//
// Each frame ends by waiting for the workers to have raised what is due, so an event is always handled in
// the frames that follow it: outcomes do not depend on how the threads were scheduled, only the moments of
// raising do (some events land while the main thread is inside the frame, others while it waits).
#include "ads_fixture.hpp"

#include <random>
#include <vector>

#include "platform/scene/scene.hpp"

namespace wobble {
namespace {

using Steps = ScriptedRewardedVideo::Steps;

class Requester : public Component {
 public:
  int coins = 0;
};

enum class Plan {
  EarnThenClose,  // opened, earned, closed
  CloseThenEarn,  // opened, closed, earned: a late reward
  CloseEarly,     // opened, closed: no call
  FailToShow,     // failed to show: false
  Duplicates,     // opened, earned, earned, closed, closed
  ExpireWhileUp,  // opened, failed to load: false
  CloseUnopened,  // closed: no call
};

struct Requested {
  Ref<Requester> requester;
  int show = -1;  // the provider's show index, -1 while none
  Plan plan = Plan::EarnThenClose;
  int calls = 0;
  bool value = false;
  bool offMainThread = false;
  bool requesterDeadAtCall = false;
  bool landed = false;          // the reward reached a live requester
  int destroyAfterFrames = -1;  // destroy the requester this many frames after its show, -1 never
};

class AdsStressTest : public AdsTest {
 protected:
  static constexpr int kRequests = 1000;
  static void SetUpTestSuite() {
    SceneManager::Register("AdsStressScene", 86, [](Scene&) { SceneObject::Create("Floor"); });
  }
  void SetUp() override {
    AdsTest::SetUp();
    videos = std::make_shared<ScriptedRewardedVideo>(3);
    RewardedVideo::SetProvider(videos);
  }

  ScriptedRewardedVideo::Step OnWorker(RewardedEvent event) {
    // Half at once (while the main thread is still inside the frame), half up to 0.3 ms later.
    std::uniform_int_distribution<int> micros(0, 300), coin(0, 1), worker(-1, 2);
    Step s{event, On::Worker, coin(rng) ? 0.0 : micros(rng) * 1e-6};
    s.worker = worker(rng);
    s.message = "stress";
    return s;
  }
  Steps StepsOf(Plan plan) {
    using E = RewardedEvent;
    switch (plan) {
      case Plan::EarnThenClose:
        return {OnWorker(E::Opened), OnWorker(E::Earned), OnWorker(E::Closed)};
      case Plan::CloseThenEarn: {
        Steps s{OnWorker(E::Opened), OnWorker(E::Closed), OnWorker(E::Earned)};
        s[2].delay = s[1].delay + 1e-4;  // raised after the close
        s[2].worker = s[1].worker;
        return s;
      }
      case Plan::CloseEarly:
        return {OnWorker(E::Opened), OnWorker(E::Closed)};
      case Plan::FailToShow:
        return {OnWorker(E::FailedToShow)};
      case Plan::Duplicates:
        return {OnWorker(E::Opened), OnWorker(E::Earned), OnWorker(E::Earned), OnWorker(E::Closed),
                OnWorker(E::Closed)};
      case Plan::ExpireWhileUp:
        return {OnWorker(E::Opened), OnWorker(E::FailedToLoad)};
      case Plan::CloseUnopened:
        return {OnWorker(E::Closed)};
    }
    return {};
  }
  Plan DrawPlan() {
    // Weights in percent, in Plan order.
    std::discrete_distribution<int> pick({35, 15, 15, 10, 10, 5, 10});
    return static_cast<Plan>(pick(rng));
  }
  static bool Earns(Plan p) {
    return p == Plan::EarnThenClose || p == Plan::CloseThenEarn || p == Plan::Duplicates;
  }
  static bool AnswersFalse(Plan p) { return p == Plan::FailToShow || p == Plan::ExpireWhileUp; }

  void Frame() {
    Frames(1);
    videos->WaitIdle();
  }

  std::mt19937 rng{20261225};
};

TEST_F(AdsStressTest, AThousandRequestsWithEveryEventRaisedOnWorkerThreads) {
  std::vector<Requested> requests;
  requests.reserve(kRequests);
  int current = -1;  // the request whose show continuation runs (one at a time: the gate)
  videos->LoadScript = [this](int) {
    std::uniform_int_distribution<int> percent(0, 99);
    return OnWorker(percent(rng) < 10 ? RewardedEvent::FailedToLoad : RewardedEvent::Loaded);
  };
  videos->ShowScript = [this, &requests, &current](int show) {
    Requested& r = requests.at(current);
    r.show = show;
    return StepsOf(r.plan);
  };
  StartAds();
  ASSERT_EQ(videos->Shows(), 0);

  const std::thread::id main = mainThread;
  int framesSinceShow = 0, lastShows = 0, scenesChanged = 0;
  // The player taps within a few frames of the gate opening, and after a "no video" waits a while.
  int wait = 0;
  bool noVideoSeen = false;
  for (int frame = 0; frame < 400000 && static_cast<int>(requests.size()) < kRequests; ++frame) {
    if (!noVideoSeen && !requests.empty() && requests.back().calls == 1 && requests.back().show < 0) {
      noVideoSeen = true;
      wait = std::uniform_int_distribution<int>(60, 600)(rng);
    }
    if (wait > 0) {
      --wait;
    } else if (ads->IsRewardedAvailableToShow) {
      wait = std::uniform_int_distribution<int>(0, 20)(rng);
      noVideoSeen = false;
      Requested& r = requests.emplace_back();
      const int index = static_cast<int>(requests.size()) - 1;
      r.plan = DrawPlan();
      std::uniform_int_distribution<int> percent(0, 99), frames(0, 12);
      if (percent(rng) < 20) r.destroyAfterFrames = frames(rng);
      r.requester = SceneObject::Create("Requester")->AddComponent<Requester>();
      Ref<Requester> who = r.requester;
      current = index;
      ASSERT_TRUE(ads->IsRewardedAvailableToShow);
      ads->IsRewardedAvailableToShow = false;
      ads->ShowRewardedAd([&requests, index, who, main](bool earned) {
        Requested& q = requests[index];
        ++q.calls;
        q.value = earned;
        q.offMainThread = std::this_thread::get_id() != main;
        if (!who) {
          q.requesterDeadAtCall = true;
          return;  // what a placement does with a Ref to a requester that has gone
        }
        if (earned) {
          who->coins += 10;
          q.landed = true;
        }
      });
      // Every 50th request's scene goes while its video is up.
      if (index % 50 == 49) r.destroyAfterFrames = -2;
    }
    Frame();
    if (videos->Shows() != lastShows) {
      lastShows = videos->Shows();
      framesSinceShow = 0;
    } else {
      ++framesSinceShow;
    }
    if (current >= 0) {
      Requested& r = requests[current];
      if (r.show >= 0 && r.destroyAfterFrames == framesSinceShow && r.requester)
        Destroy(r.requester->gameObject());
      if (r.show >= 0 && r.destroyAfterFrames == -2 && framesSinceShow == 1) {
        SceneManager::LoadScene("AdsStressScene");
        ++scenesChanged;
        r.destroyAfterFrames = -3;
      }
    }
  }
  ASSERT_EQ(static_cast<int>(requests.size()), kRequests);
  for (int i = 0; i < 120; ++i) Frame();  // the last rewards and clears

  int earned = 0, paidToLive = 0, skippedDead = 0, noVideo = 0, closedEarly = 0;
  for (int i = 0; i < kRequests; ++i) {
    const Requested& r = requests[i];
    SCOPED_TRACE("request " + std::to_string(i) + " plan " + std::to_string(static_cast<int>(r.plan)) +
                 " show " + std::to_string(r.show));
    EXPECT_FALSE(r.offMainThread);
    ASSERT_LE(r.calls, 1) << "an action runs at most once";
    if (r.show < 0) {
      ++noVideo;
      EXPECT_EQ(r.calls, 1);
      EXPECT_FALSE(r.value) << "no video loaded: false";
      continue;
    }
    if (Earns(r.plan)) {
      ++earned;
      EXPECT_EQ(r.calls, 1) << "a reward is never lost";
      EXPECT_TRUE(r.value);
    } else if (AnswersFalse(r.plan)) {
      EXPECT_EQ(r.calls, 1);
      EXPECT_FALSE(r.value);
    } else {
      ++closedEarly;
      EXPECT_EQ(r.calls, 0) << "closed before the reward: no call";
    }
    if (r.calls == 1 && r.requesterDeadAtCall) ++skippedDead;
    EXPECT_EQ(r.landed, r.calls == 1 && r.value && !r.requesterDeadAtCall);
    paidToLive += r.landed;
    if (r.requester) {
      EXPECT_FALSE(r.requesterDeadAtCall);
      EXPECT_EQ(r.requester->coins, r.landed ? 10 : 0);
    }
  }
  // Frame timing shifts by a frame here and there from run to run (the start waits on real time), so the
  // mix below varies a little; the outcomes checked above do not.
  for (const auto& [key, value] : {std::pair<const char*, int>{"earned", earned},
                                   {"closed_early", closedEarly},
                                   {"no_video", noVideo},
                                   {"dead_requesters", skippedDead},
                                   {"paid_to_live", paidToLive},
                                   {"scene_changes", scenesChanged}})
    RecordProperty(key, value);
  EXPECT_EQ(ads->continuationsOffMainThread(), 0);
  EXPECT_GT(ads->continuationsRun(), 3 * kRequests);
  // The mix really happened.
  EXPECT_GT(earned, 400);
  EXPECT_GT(closedEarly, 100);
  EXPECT_GT(noVideo, 10) << "failed loads left the gate open with nothing loaded";
  EXPECT_GT(skippedDead, 30);
  EXPECT_GT(paidToLive, 300);
  EXPECT_GE(scenesChanged, 10) << "every 50th request that got a video";
  EXPECT_EQ(AdsManager::Instance(), ads) << "it survived every scene change";
  EXPECT_GT(videos->Count(RewardedEvent::FailedToLoad), 50);
  // Every event was raised on one of the provider's own threads.
  for (const auto& e : videos->RaisedEvents()) {
    if (e.event == RewardedEvent::Initialised) continue;
    ASSERT_NE(e.thread, main) << RewardedEventName(e.event);
  }
  RecordProperty("virtual_seconds", std::to_string(Time::unscaledTimeAsDouble()));
}

}  // namespace
}  // namespace wobble
