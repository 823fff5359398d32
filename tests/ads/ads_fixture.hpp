#pragma once
// What the rewarded-video tests share: a scripted provider installed as the current one, an AdsManager
// started on it, the callers' protocol, and answers that record when and where a reward action ran.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "game_fixture.hpp"

#include "ads/ads_manager.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/services/scripted_rewarded_video.hpp"

namespace wobble {

// One placement's view of its reward action.
struct Answer {
  int calls = 0;
  bool value = false;
  double at = -1;  // unscaled time of the last call
  bool onMainThread = true;
};

class AdsTest : public GameTest {
 protected:
  using Step = ScriptedRewardedVideo::Step;
  using On = ScriptedRewardedVideo::On;

  void SetUp() override {
    GameTest::SetUp();
    mainThread = std::this_thread::get_id();
    videos = std::make_shared<ScriptedRewardedVideo>();
    RewardedVideo::SetProvider(videos);
  }
  void TearDown() override {
    RewardedVideo::SetProvider(nullptr);
    RunningPlatform::Reset();
    Time::SetTimeScale(1);
    GameTest::TearDown();
  }

  // An AdsManager on the scripted provider, stepped until its first video is loaded (the first deferral
  // waits for heavyMethod's 0.3 s of real time).
  AdsManager& StartAds(bool waitForVideo = true) {
    ads = SceneObject::Create("AdsManager")->AddComponent<AdsManager>();
    if (waitForVideo) {
      EXPECT_TRUE(StepUntil([this] { return ads->IsRewardedAvailableToShow.load(); }));
    }
    return *ads;
  }
  // Frames until done() holds (at most maxFrames), with no sleep: for scripts on the main thread.
  bool FramesUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  // The callers' protocol: false when the gate was closed and nothing was asked.
  bool Request(Answer& answer) {
    if (!ads->IsRewardedAvailableToShow) return false;
    ads->IsRewardedAvailableToShow = false;
    ads->ShowRewardedAd(Into(answer));
    return true;
  }
  std::function<void(bool)> Into(Answer& answer) const {
    const std::thread::id main = mainThread;
    return [&answer, main](bool earned) {
      ++answer.calls;
      answer.value = earned;
      answer.at = Time::unscaledTimeAsDouble();
      answer.onMainThread = std::this_thread::get_id() == main;
    };
  }
  static Step At(RewardedEvent event, double delay = 0, On on = On::Main) {
    Step s{event, on, delay};
    return s;
  }

  std::thread::id mainThread;
  std::shared_ptr<ScriptedRewardedVideo> videos;
  AdsManager* ads = nullptr;
};

}  // namespace wobble
