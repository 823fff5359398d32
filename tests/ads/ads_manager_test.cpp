// AdsManager on the scripted provider, on the virtual clock: start-up, the callers' protocol, the edge cases
// (the 0.5 s clear, the retry delays, low-memory mode, ForceDispose).
// Scripts raise their events on the main thread at set unscaled times, so every case replays exactly;
// the threading stress is in ads_stress_test.cpp.
#include "ads_fixture.hpp"

#include <string>
#include <vector>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/scene/scene.hpp"
#include "round/game_controller.hpp"
#include "services/memory_alert.hpp"

namespace wobble {
namespace {

constexpr double kFrame = 1.0 / 60;
// A reward is paid 0.1 s after its event's continuation, which runs two frames after the event is raised
// (one to reach the main thread and defer, one for the deferral's continuation).
constexpr double kRewardLatencyMin = AdsManager::kRewardDelay;
// With the delay of 0.1 s, a reward must land between 0.1 and about 0.167 s after its event: the
// two frames described above and two to spare.
constexpr double kRewardLatencyMax = AdsManager::kRewardDelay + 4 * kFrame;

using Steps = ScriptedRewardedVideo::Steps;

class AdsManagerTest : public AdsTest {
 protected:
  // Registered once for the whole suite, because the tests only load the scene by name.
  static void SetUpTestSuite() {
    SceneManager::Register("AdsTestScene", 85, [](Scene&) { SceneObject::Create("Floor"); });
  }
  // The unscaled time of the frame in which the provider raised its n-th event of that kind.
  double RaisedAt(RewardedEvent event, int n = 1) {
    // The count runs from the start of the test, not of the current video, so a second video's
    // close is n = 2. Call this before the event is due: if it has already been raised, no frame
    // is stepped and the time returned is simply the present one.
    EXPECT_TRUE(FramesUntil([&] { return videos->Count(event) >= n; })) << RewardedEventName(event);
    return Time::unscaledTimeAsDouble();
  }
};

// Runs the start-up once for each platform on the same scripted provider; the desktop is expected
// to use the Android unit id.
TEST_F(AdsManagerTest, StartsOnTheCurrentProviderAndLoadsOneVideoForThePlatformsUnitId) {
  struct Case {
    RuntimePlatform platform;
    std::string expected;
  };
  const Case cases[] = {
      {RuntimePlatform::Desktop, Settings::Get().rewardedAdUnitIdAndroid},
      {RuntimePlatform::Android, Settings::Get().rewardedAdUnitIdAndroid},
      {RuntimePlatform::IPhone, Settings::Get().rewardedAdUnitIdIos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    RunningPlatform::Override(c.platform);
    Logger::ClearCapture();
    // The provider outlives each pass and its counts add up, so a pass compares with the count it
    // began with.
    const int before = videos->AdsCreated();
    StartAds();
    EXPECT_EQ(ads->provider(), videos.get());
    EXPECT_EQ(ads->RewardedAdUnitId_IOS, Settings::Get().rewardedAdUnitIdIos);
    EXPECT_EQ(ads->RewardedAdUnitId_Android, Settings::Get().rewardedAdUnitIdAndroid);
    EXPECT_EQ(ads->RewardedAdUnitId, c.expected);
    EXPECT_EQ(videos->AdsCreated(), before + 1);
    EXPECT_EQ(videos->UnitIds().back(), c.expected);
    EXPECT_TRUE(Logger::CapturedContains("Ads Initialization"));
    EXPECT_TRUE(Logger::CapturedContains("HandleRewardedAdLoaded event received"));
    EXPECT_EQ(ads->RewardedRequest, RewardedAdRequest{}) << "a plain request";
    // The manager has to go before the next pass creates its own, because a later copy destroys
    // itself while an earlier one lives.
    DestroyImmediate(ads->gameObject());
    Frames(1);
  }
  // One initialisation for each of the three passes.
  EXPECT_EQ(videos->Initialisations(), 3);
  EXPECT_FALSE(videos->MediationDisabled());
}

// Creates two managers, then changes scene. The request at the end shows that the survivor still
// works after the change, and is not merely still allocated.
TEST_F(AdsManagerTest, OnePerProcessSurvivingSceneChanges) {
  StartAds();
  AdsManager* first = ads;
  SceneObject* second = SceneObject::Create("AdsManager 2");
  second->AddComponent<AdsManager>();
  // The Ref turns false once its object is destroyed, where the raw pointer would be left
  // dangling.
  Ref<SceneObject> secondRef = second;
  SceneManager::LoadScene("AdsTestScene");
  Frames(2);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "AdsTestScene");
  EXPECT_FALSE(secondRef) << "a later copy destroys its own object";
  EXPECT_EQ(AdsManager::Instance(), first);
  EXPECT_EQ(videos->AdsCreated(), 1);
  Answer a;
  ASSERT_TRUE(Request(a));
  EXPECT_TRUE(FramesUntil([&] { return a.calls == 1; }));
  EXPECT_TRUE(a.value);
}

// Uses the provider's default show script from request to reload. The second of frames after the
// payment gives a repeated call time to turn up, and the two loads are the one at start and the
// one after the close.
TEST_F(AdsManagerTest, TheDefaultScriptPaysOnceOnTheMainThreadAndReloads) {
  StartAds();
  Answer a;
  ASSERT_TRUE(Request(a));
  EXPECT_FALSE(ads->IsRewardedAvailableToShow);
  ASSERT_TRUE(FramesUntil([&] { return a.calls > 0; }));
  EXPECT_TRUE(a.value);
  EXPECT_TRUE(a.onMainThread);
  Frames(60);
  EXPECT_EQ(a.calls, 1);
  EXPECT_TRUE(ads->IsRewardedAvailableToShow);
  EXPECT_EQ(videos->Loads(), 2) << "the close reloads";
  EXPECT_EQ(videos->Shows(), 1);
  EXPECT_EQ(ads->continuationsOffMainThread(), 0);
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(AdsManagerTest, ASecondTapWhileARequestIsPendingDoesNothing) {
  videos->ShowAs({At(RewardedEvent::Opened), At(RewardedEvent::Earned, 1.0), At(RewardedEvent::Closed, 1.5)});
  StartAds();
  Answer a, b;
  ASSERT_TRUE(Request(a));
  EXPECT_FALSE(Request(b)) << "the same frame";
  // Thirty frames are half a second, and the reward is not due until 1.0 s into the video, so
  // every one of these taps meets a closed gate.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    EXPECT_FALSE(Request(b)) << "frame " << i;
  }
  EXPECT_EQ(videos->Shows(), 1);
  ASSERT_TRUE(FramesUntil([&] { return a.calls == 1; }));
  EXPECT_EQ(b.calls, 0);
}

// The reward and the close are set half a second apart so that their effects can be told apart:
// payment and restored game time come at about 1.1 s, the open gate and the new load only after
// 1.5 s.
TEST_F(AdsManagerTest, EarningThenClosingPaysOnceAboutATenthOfASecondAfterTheRewardAndReloads) {
  videos->ShowAs({At(RewardedEvent::Opened), At(RewardedEvent::Earned, 1.0), At(RewardedEvent::Closed, 1.5)});
  StartAds();
  Logger::ClearCapture();
  Answer a;
  ASSERT_TRUE(Request(a));
  ASSERT_TRUE(FramesUntil([&] { return videos->Shows() == 1; }));
  EXPECT_EQ(Time::timeScale(), 0) << "game time stops while the video shows";
  // Taken in the frame the event is raised, before its continuation has run, so the latency below
  // includes the hand-over to the main thread. The 1e-6 in the lower bound absorbs floating-point
  // rounding.
  const double earnedAt = RaisedAt(RewardedEvent::Earned);
  EXPECT_EQ(a.calls, 0);
  ASSERT_TRUE(FramesUntil([&] { return a.calls == 1; }));
  EXPECT_TRUE(a.value);
  EXPECT_GE(a.at - earnedAt, kRewardLatencyMin - 1e-6);
  EXPECT_LE(a.at - earnedAt, kRewardLatencyMax);
  EXPECT_EQ(Time::timeScale(), 1) << "the reward restores game time";
  EXPECT_EQ(videos->Loads(), 1) << "not closed yet";
  RaisedAt(RewardedEvent::Closed);
  ASSERT_TRUE(FramesUntil([&] { return ads->IsRewardedAvailableToShow.load(); }));
  // The gate can open a little before the new load starts, hence a few frames' allowance here
  // instead of a direct check.
  EXPECT_TRUE(FramesUntil([&] { return videos->Loads() == 2; }, 3)) << "the close reloads";
  Frames(60);
  EXPECT_EQ(a.calls, 1);
  for (const char* line :
       {"HandleRewardedAdOpening event received", "HandleRewardedAdRewarded event received for 10 coins",
        "HandleRewardedAdClosed event received", "HandleRewardedAdLoaded event received"})
    EXPECT_TRUE(Logger::CapturedContains(line)) << line;
}

// A video closed without a reward makes no call at all, not even with false, so a caller must not
// wait for an answer to undo what it did when asking.
TEST_F(AdsManagerTest, ClosingEarlyCallsNothingGrantsNothingRestoresTimeAndTheNextRequestWorks) {
  videos->ShowAs({At(RewardedEvent::Opened), At(RewardedEvent::Closed, 2.0)});
  StartAds();
  Answer early;
  ASSERT_TRUE(Request(early));
  ASSERT_TRUE(FramesUntil([&] { return videos->Shows() == 1; }));
  EXPECT_EQ(Time::timeScale(), 0);
  RaisedAt(RewardedEvent::Closed);
  ASSERT_TRUE(FramesUntil([&] { return ads->IsRewardedAvailableToShow.load(); }));
  EXPECT_EQ(Time::timeScale(), 1);
  Frames(60);  // past the 0.5 s clear
  EXPECT_EQ(early.calls, 0);

  // Replaces the script for later shows. The old action must stay silent while the new one is
  // paid, which shows that nothing of the first request was left stored.
  videos->ShowAs(ScriptedRewardedVideo::DefaultShow());
  Answer next;
  ASSERT_TRUE(Request(next));
  ASSERT_TRUE(FramesUntil([&] { return next.calls == 1; }));
  EXPECT_TRUE(next.value);
  EXPECT_EQ(early.calls, 0);
}

TEST_F(AdsManagerTest, TwoPlacementsInQuickSuccessionTheSecondIsRefusedUntilTheFirstCloses) {
  videos->ShowAs({At(RewardedEvent::Opened), At(RewardedEvent::Earned, 0.5), At(RewardedEvent::Closed, 0.8)});
  StartAds();
  Answer shop, results;
  ASSERT_TRUE(Request(shop));
  int refused = 0;
  // The condition itself makes the request: each refused try asks nothing, and the first one to
  // find the gate open is the second placement's real request. The limit of 600 frames, 10 s,
  // turns a gate that never opens into a failure instead of a hang.
  while (!Request(results)) {
    ++refused;
    Frames(1);
    ASSERT_LT(refused, 600);
  }
  EXPECT_GT(videos->Count(RewardedEvent::Closed), 0) << "refused until the first video closed";
  // The shop's reward at 0.5 s is paid by about 0.6 s, ahead of the close at 0.8 s that lets the
  // other placement in.
  EXPECT_EQ(shop.calls, 1);
  EXPECT_TRUE(shop.value);
  ASSERT_TRUE(FramesUntil([&] { return results.calls == 1; }));
  EXPECT_TRUE(results.value);
  Frames(60);
  EXPECT_EQ(shop.calls, 1);
  EXPECT_EQ(results.calls, 1);
  EXPECT_EQ(videos->Shows(), 2);
}

// A failed load still opens the gate, so a request can be accepted with nothing to show. Its
// answer comes within three frames but not inside the call, so the caller's own code after
// ShowRewardedAd runs first.
TEST_F(AdsManagerTest, NoVideoLoadedAnswersFalseInALaterFrameAndRestoresTheGate) {
  videos->FailLoads(1);
  StartAds(/*waitForVideo=*/false);
  ASSERT_TRUE(StepUntil([&] { return ads->IsRewardedAvailableToShow.load(); }));
  ASSERT_EQ(videos->Loads(), 1);
  ASSERT_TRUE(ads->retryPending());
  Answer a;
  ASSERT_TRUE(Request(a));
  EXPECT_EQ(a.calls, 0) << "not inside the call";
  ASSERT_TRUE(FramesUntil([&] { return a.calls == 1; }, 3));
  EXPECT_FALSE(a.value);
  EXPECT_TRUE(ads->IsRewardedAvailableToShow);
  EXPECT_EQ(videos->Shows(), 0);
}

TEST_F(AdsManagerTest, AFailedLoadAnswersTheStoredActionFalseAndRetriesAfterFiveSeconds) {
  // The SDK reports the shown video's load as failed (an expired video, say).
  Step expired = At(RewardedEvent::FailedToLoad, 0.5);
  expired.message = "Ad expired";
  videos->ShowAs({At(RewardedEvent::Opened), expired});
  StartAds();
  Logger::ClearCapture();
  Answer a;
  ASSERT_TRUE(Request(a));
  ASSERT_TRUE(FramesUntil([&] { return a.calls == 1; }));
  EXPECT_FALSE(a.value);
  EXPECT_TRUE(ads->IsRewardedAvailableToShow);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(
      Logger::CapturedContains("HandleRewardedAdFailedToLoad event received with message: Ad expired"));
  EXPECT_TRUE(ads->retryPending());
  // Two delays are in play: the 5 s retry already pending, and the 10 s that would follow if that
  // one failed too.
  EXPECT_EQ(ads->nextRetrySeconds(), 10) << "the next failure waits twice as long";
  const double failedAt = Time::unscaledTimeAsDouble();
  // 400 frames are about 6.7 s, enough for the 5 s retry but not for a 10 s one.
  ASSERT_TRUE(FramesUntil([&] { return videos->Loads() == 2; }, 400));
  EXPECT_NEAR(Time::unscaledTimeAsDouble() - failedAt, 5.0, 3 * kFrame);
  // The load has only been asked for at this point; its Loaded event needs a few frames to be
  // handled before the delay is reset.
  Frames(5);
  EXPECT_EQ(ads->nextRetrySeconds(), 5) << "a successful load resets the delay";
}

// A provider that cannot make an ad yet (an SDK not ready), then can.
class ReluctantProvider : public RewardedVideoProvider {
 public:
  explicit ReluctantProvider(std::shared_ptr<ScriptedRewardedVideo> inner) : inner_(std::move(inner)) {}
  std::string Name() const override { return "reluctant"; }
  void Initialise(std::function<void()> onInitialised) override {
    inner_->Initialise(std::move(onInitialised));
  }
  std::unique_ptr<RewardedAd> CreateAd(const std::string& unitId) override {
    ++asked;
    // Only the first request gets null. The counter goes up before the test, so the second call
    // and those after it pass to the scripted provider.
    return asked == 1 ? nullptr : inner_->CreateAd(unitId);
  }
  int asked = 0;

 private:
  std::shared_ptr<ScriptedRewardedVideo> inner_;
};

// With no ad object there is no load that could fail and raise an event, so the manager has to
// notice the null itself and schedule the retry. Unlike after a failed load, the gate stays closed
// until a video is there.
TEST_F(AdsManagerTest, AProviderThatMakesNoAdIsAskedAgainLater) {
  auto reluctant = std::make_shared<ReluctantProvider>(videos);
  RewardedVideo::SetProvider(reluctant);
  StartAds(/*waitForVideo=*/false);
  ASSERT_TRUE(StepUntil([&] { return reluctant->asked == 1 && ads->retryPending(); }));
  EXPECT_FALSE(ads->IsRewardedAvailableToShow);
  ASSERT_TRUE(StepUntil([&] { return ads->IsRewardedAvailableToShow.load(); }, 60 * 8));
  EXPECT_EQ(reluctant->asked, 2);
}

TEST_F(AdsManagerTest, FailedLoadsAreRetriedAfterFiveSecondsDoublingUpToSixty) {
  // The gaps add up to 255 s, which takes about 5,100 frames at this step instead of 15,300 at 60
  // a second.
  constexpr float kDt = 0.05f;
  // Seven failures and then a success make eight loads, and so the seven gaps checked below.
  videos->FailLoads(7);
  StartAds(/*waitForVideo=*/false);
  ASSERT_TRUE(StepUntil([&] { return videos->Loads() == 1; }));
  std::vector<double> loadTimes{Time::unscaledTimeAsDouble()};
  for (int i = 0; i < 20000 && videos->Loads() < 8; ++i) {
    const int before = videos->Loads();
    Frames(1, kDt);
    if (videos->Loads() != before) loadTimes.push_back(Time::unscaledTimeAsDouble());
  }
  ASSERT_EQ(loadTimes.size(), 8u);
  // Doubling would give 80 after 40, so the fifth gap is where the limit of 60 first applies.
  const double expected[] = {5, 10, 20, 40, 60, 60, 60};
  for (size_t i = 0; i + 1 < loadTimes.size(); ++i) {
    SCOPED_TRACE(i);
    const double gap = loadTimes[i + 1] - loadTimes[i];
    EXPECT_GE(gap, expected[i] - 1e-6);
    // Load times are read once a frame, and handling the failure takes frames too, so a gap may
    // run over by up to four steps, 0.2 s.
    EXPECT_LE(gap, expected[i] + 4 * kDt);
  }
  EXPECT_TRUE(FramesUntil([&] { return ads->nextRetrySeconds() == 5; }, 5))
      << "a successful load resets the delay";
  EXPECT_TRUE(ads->IsRewardedAvailableToShow);
  EXPECT_FALSE(ads->retryPending());
  EXPECT_EQ(videos->Count(RewardedEvent::Loaded), 1);
  EXPECT_EQ(videos->Count(RewardedEvent::FailedToLoad), 7);
  EXPECT_TRUE(Logger::CapturedContains("HandleRewardedAdFailedToLoad event received with message: No fill"));

  // After the reset, a failing reload (here after a close) waits 5 s again.
  videos->FailLoads(1);
  Answer a;
  ASSERT_TRUE(Request(a));
  // The ninth load is the reload after this video's close, and the one set to fail; the tenth is
  // its retry. The failed reload must not disturb the reward of the video just watched, as the
  // last check confirms.
  ASSERT_TRUE(FramesUntil([&] { return videos->Loads() == 9; }));
  const double failedAt = Time::unscaledTimeAsDouble();
  ASSERT_TRUE(FramesUntil([&] { return videos->Loads() == 10; }, 1000));
  EXPECT_NEAR(Time::unscaledTimeAsDouble() - failedAt, 5.0, 4 * kFrame);
  EXPECT_TRUE(a.value);
}

// A video that fails to show is replaced without waiting, whereas a failed load waits for its
// retry delay. The event is raised on the calling thread, from within the show itself.
TEST_F(AdsManagerTest, AFailedShowAnswersFalseOnceRestoresTimeAndReloadsAtOnce) {
  Step failed = At(RewardedEvent::FailedToShow, 0, On::Caller);
  failed.message = "Internal error";
  videos->ShowAs({failed});
  StartAds();
  Logger::ClearCapture();
  Answer a;
  ASSERT_TRUE(Request(a));
  ASSERT_TRUE(FramesUntil([&] { return a.calls == 1; }));
  EXPECT_FALSE(a.value);
  EXPECT_TRUE(ads->IsRewardedAvailableToShow);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(
      Logger::CapturedContains("HandleRewardedAdFailedToShow event received with message: Internal error"));
  ASSERT_TRUE(FramesUntil([&] { return videos->Loads() == 2; }, 5));
  EXPECT_FALSE(ads->retryPending());
  Frames(60);
  EXPECT_EQ(a.calls, 1);
}

TEST_F(AdsManagerTest, LowMemoryAtStartInitialisesNothingAndAnswersFalseAtOnce) {
  // Set before the manager starts, so start-up takes the low-memory path from the beginning.
  MemoryAlert::Create()->LowerOnce = true;
  StartAds(/*waitForVideo=*/false);
  ASSERT_TRUE(StepUntil([&] { return videos->MediationDisabled(); }));
  Frames(10);
  EXPECT_EQ(videos->Initialisations(), 0);
  EXPECT_EQ(videos->AdsCreated(), 0);
  EXPECT_FALSE(Logger::CapturedContains("Ads Initialization"));
  Answer a;
  // Asked directly and not through Request, so the state of the gate has no part in the answer.
  ads->ShowRewardedAd(Into(a));
  EXPECT_EQ(a.calls, 1) << "inside the call: no placement is left frozen";
  EXPECT_FALSE(a.value);
}

// The flag goes up while a video is already on screen. Its close must still give game time back,
// but loads nothing and leaves the gate closed, and a direct request after that hears false inside
// the call.
TEST_F(AdsManagerTest, AfterTheMemoryWarningNothingIsShownOrReloaded) {
  MemoryAlert* alert = MemoryAlert::Create();
  videos->ShowAs({At(RewardedEvent::Opened), At(RewardedEvent::Closed, 1.0)});
  StartAds();
  Answer shown;
  ASSERT_TRUE(Request(shown));
  ASSERT_TRUE(FramesUntil([&] { return videos->Shows() == 1; }));
  alert->LowerOnce = true;  // as the warning sets it, without the rest of the warning
  RaisedAt(RewardedEvent::Closed);
  Frames(60);
  EXPECT_EQ(Time::timeScale(), 1) << "the close still restores game time";
  EXPECT_EQ(videos->Loads(), 1) << "no reload";
  EXPECT_FALSE(ads->IsRewardedAvailableToShow);
  EXPECT_EQ(shown.calls, 0);
  Answer later;
  ads->ShowRewardedAd(Into(later));
  EXPECT_EQ(later.calls, 1);
  EXPECT_FALSE(later.value);
  EXPECT_EQ(videos->Shows(), 1);
}

// Disposes in the same frame as the request, when the show is still a pending deferral. The action
// has to hear false there and then, as no later event could answer it, and the 30 frames after
// check that nothing cancelled runs after all.
TEST_F(AdsManagerTest, ForceDisposeCancelsPendingContinuationsAndAnswersThePendingRequest) {
  StartAds();
  Answer a;
  ASSERT_TRUE(Request(a));
  ASSERT_TRUE(ads->RShoDis.IsActive());
  ads->ForceDispose();
  for (Subscription* s : ads->Slots()) EXPECT_FALSE(s->IsActive());
  EXPECT_EQ(a.calls, 1);
  EXPECT_FALSE(a.value);
  Frames(30);
  EXPECT_EQ(videos->Shows(), 0) << "the show request was cancelled";
  EXPECT_EQ(a.calls, 1);
}

TEST_F(AdsManagerTest, ForceDisposeDropsEventsAlreadyOnTheirWayAndDetachesTheHandlers) {
  // Raised inside Show: posted to the main thread, not yet handled when ForceDispose comes.
  videos->ShowAs({At(RewardedEvent::Opened, 0, On::Caller), At(RewardedEvent::Earned, 0, On::Caller),
                  At(RewardedEvent::Closed, 0, On::Caller)});
  StartAds();
  Answer a;
  ASSERT_TRUE(Request(a));
  ASSERT_TRUE(FramesUntil([&] { return videos->Shows() == 1; }));
  // Confirms that the reward was already raised, so what follows tests events in transit and not
  // events that never happened.
  ASSERT_EQ(videos->Count(RewardedEvent::Earned), 1);
  Logger::ClearCapture();
  ads->ForceDispose();
  EXPECT_EQ(a.calls, 1) << "the shown video's action hears false";
  EXPECT_FALSE(a.value);
  Frames(30);
  EXPECT_EQ(a.calls, 1);
  EXPECT_FALSE(Logger::CapturedContains("HandleRewardedAd")) << Logger::Captured().size();
  // The close was dropped with the rest, so it starts no reload.
  EXPECT_EQ(videos->Loads(), 1);
}

TEST_F(AdsManagerTest, AfterForceDisposeAWorkerRaisingOnTheOldVideoReachesNothing) {
  Step late = At(RewardedEvent::Earned, 0.15, On::Worker);
  videos->ShowAs({At(RewardedEvent::Opened, 0, On::Caller), late});
  StartAds();
  Answer a;
  ASSERT_TRUE(Request(a));
  ASSERT_TRUE(FramesUntil([&] { return videos->Shows() == 1; }));
  ads->ForceDispose();
  Logger::ClearCapture();
  // The event comes from a real worker thread, which FramesUntil, never sleeping, could outrun;
  // StepUntil is the wait that also lets real time pass.
  ASSERT_TRUE(StepUntil([&] { return videos->Count(RewardedEvent::Earned) == 1; }));
  Frames(30);
  EXPECT_FALSE(Logger::CapturedContains("HandleRewardedAdRewarded"));
  // The single call is the false given by ForceDispose; the worker's later reward neither adds a
  // second nor changes the value.
  EXPECT_EQ(a.calls, 1);
  EXPECT_FALSE(a.value);
}

// A reward whose event comes after the close still pays while the closed video's action waits aside (0.5 s
// from the close); after that the video is let go of, handlers and all, and its reward reaches nothing.
struct LateCase {
  const char* name;
  // Seconds from the close to the reward event, not to the payment.
  double earnedAfterClose;
  bool pays;
  // GoogleTest finds this by its name and prints the case as a word instead of raw bytes.
  friend void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }
};

class LateRewardTest : public AdsManagerTest, public ::testing::WithParamInterface<LateCase> {};

// The limit applies to the event, not to the payment. A reward raised 0.45 s after the close is
// paid at about 0.55 s or later, past the half second, and still counts.
TEST_P(LateRewardTest, PaysOnlyWithinHalfASecondOfTheClose) {
  const LateCase c = GetParam();
  videos->ShowAs({At(RewardedEvent::Opened), At(RewardedEvent::Closed, 0.5),
                  At(RewardedEvent::Earned, 0.5 + c.earnedAfterClose)});
  StartAds();
  Answer a;
  ASSERT_TRUE(Request(a));
  RaisedAt(RewardedEvent::Closed);
  Logger::ClearCapture();
  // Whichever way the case goes, nothing has been paid in this frame, since even a valid reward
  // waits out its delay.
  const double earnedAt = RaisedAt(RewardedEvent::Earned);
  EXPECT_EQ(a.calls, 0);
  Frames(60);
  ASSERT_EQ(a.calls, c.pays ? 1 : 0);
  if (c.pays) {
    EXPECT_TRUE(a.value);
    EXPECT_GE(a.at - earnedAt, kRewardLatencyMin - 1e-6);
    EXPECT_LE(a.at - earnedAt, kRewardLatencyMax);
  } else {
    EXPECT_FALSE(Logger::CapturedContains("HandleRewardedAdRewarded"));
  }
}

INSTANTIATE_TEST_SUITE_P(Delays, LateRewardTest,
                         ::testing::Values(LateCase{"Soon", 0.3, true}, LateCase{"JustInTime", 0.45, true},
                                           LateCase{"JustTooLate", 0.55, false},
                                           LateCase{"Late", 0.7, false}));

TEST_F(AdsManagerTest, ALateRewardNeverPaysTheNextVideosRequester) {
  // The first video closes, then earns 0.3 s later; meanwhile the next video is asked for and closed early.
  videos->ShowScript = [this](int show) {
    // Shows are numbered from 0, so this is the first video's script; any later one closes after a
    // second without earning.
    if (show == 0)
      return Steps{At(RewardedEvent::Opened), At(RewardedEvent::Closed), At(RewardedEvent::Earned, 0.3)};
    return Steps{At(RewardedEvent::Opened), At(RewardedEvent::Closed, 1.0)};
  };
  StartAds();
  Answer first, second;
  ASSERT_TRUE(Request(first));
  // Request is the condition here, so the second video is asked for in the first frame that finds
  // the gate open, well within the 0.3 s before the late reward.
  ASSERT_TRUE(FramesUntil([&] { return Request(second); }));
  ASSERT_TRUE(FramesUntil([&] { return videos->Shows() == 2; }));
  EXPECT_EQ(videos->Count(RewardedEvent::Earned), 0) << "the second video is up before the late reward";
  ASSERT_TRUE(FramesUntil([&] { return first.calls == 1; }));
  EXPECT_TRUE(first.value);
  // The second close counted over both videos, which is the second video's own.
  RaisedAt(RewardedEvent::Closed, 2);
  Frames(60);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 0) << "closed early, and the first video's reward was not its own";
}

TEST_F(AdsManagerTest, DuplicateEventsCallTheActionOnceAndReloadOnce) {
  // Duplicates in one frame: the newer deferral into the kind's slot cancels the older. Duplicates in a
  // later frame: the first one's work is done (the video let go of, or the action taken).
  videos->ShowAs({At(RewardedEvent::Opened), At(RewardedEvent::Earned), At(RewardedEvent::Earned),
                  At(RewardedEvent::Earned, 0.05), At(RewardedEvent::Closed, 0.2),
                  At(RewardedEvent::Closed, 0.2), At(RewardedEvent::Closed, 0.3)});
  StartAds();
  Logger::ClearCapture();
  Answer a;
  ASSERT_TRUE(Request(a));
  // The third close is the last event in the script, so the frames after it leave time for any
  // extra call or reload to appear.
  RaisedAt(RewardedEvent::Closed, 3);
  Frames(60);
  EXPECT_EQ(a.calls, 1);
  EXPECT_TRUE(a.value);
  EXPECT_EQ(videos->Loads(), 2);
  // Whole lines are counted because CapturedContains cannot tell one close from several. Three
  // closes were raised and one may be handled; the two loads checked above are the first one and a
  // single reload.
  int closes = 0;
  for (const std::string& line : Logger::Captured())
    closes += line == "HandleRewardedAdClosed event received";
  EXPECT_EQ(closes, 1);
}

// Needs no loaded video, so it does not wait for one.
TEST_F(AdsManagerTest, SetTimeScaleToOne) {
  StartAds(false);
  Time::SetTimeScale(0);
  ads->SetTimeScaleToOne();
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(AdsManagerTest, TheRoundsSkipPlacementStopsTimeThenContinuesTheRoundOnTheReward) {
  GameController& gc = IdleRound(true);
  StartAds();
  gc.GameOverSkipVideoClicked();
  // Checked before any frame has run, so it is the click that stops time and closes the gate, not
  // the video's opening.
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_FALSE(ads->IsRewardedAvailableToShow);
  ASSERT_TRUE(FramesUntil([&] { return gc.GameOverSkiped; }));
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(Logger::CapturedContains("\n\n\nSuccess callbak here\n\n\n"));
}

// The level brings its own manager, so StartAds is not used and the fixture's pointer is set by
// hand for Request to work on. The reward and the close each put the scale back to one, and the
// pause has to win before a frame advances game time.
TEST_F(AdsManagerTest, ThePauseScreenKeepsGameTimeFrozenWhileAdEventsSetTheScaleToOne) {
  GameController& gc = LoadLevel("Test-Level");
  ASSERT_TRUE(
      StepUntil([] { return AdsManager::Instance() && AdsManager::Instance()->IsRewardedAvailableToShow; }));
  ads = AdsManager::Instance();
  gc.GamePause();
  Frames(1);
  const double frozenAt = Time::timeAsDouble();
  videos->ShowAs({At(RewardedEvent::Opened), At(RewardedEvent::Earned, 0.5), At(RewardedEvent::Closed, 0.7)});
  Answer a;
  ASSERT_TRUE(Request(a));
  // Waits for both the payment and the reopened gate, so that both ad events have had their effect
  // on the time scale before the check.
  ASSERT_TRUE(FramesUntil([&] { return a.calls == 1 && ads->IsRewardedAvailableToShow; }));
  Frames(30);
  EXPECT_TRUE(a.value);
  // Exact equality is meant: a single frame run at scale one would already move the clock.
  EXPECT_EQ(Time::timeAsDouble(), frozenAt) << "no frame ran on the scale the ad events set";
  EXPECT_EQ(Time::timeScale(), 0);
  gc.GameResume();
  Frames(2);
  EXPECT_GT(Time::timeAsDouble(), frozenAt);
}

}  // namespace
}  // namespace wobble
