// The desktop's house video, headless on the virtual clock: it is the provider used when none is set, its
// card counts on unscaled time while game time is stopped, the close button comes at 5 s, watching to the
// end (15 s) earns and closing earlier does not, and its events come from a thread of its own.
#include "ads/house_video.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "ads_fixture.hpp"

#include "platform/runtime/logger.hpp"
#include "platform/scene/scene.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble {
namespace {

// Each test gets its card from Watch, which asks for a video the way a caller in the game would,
// then moves it on with PlayTo or Frames and ends it with Tap or the Back key. After a tap or a
// Back press the tests step a frame before they look at ShownCard again.
class HouseVideoTest : public AdsTest {
 protected:
  static void SetUpTestSuite() {
    SceneManager::Register("HouseVideoTestScene", 87, [](Scene&) { SceneObject::Create("Floor"); });
  }
  // The base runs first, so nothing it sets up can replace the null provider before Watch starts
  // the ads.
  void SetUp() override {
    AdsTest::SetUp();
    videos.reset();
    RewardedVideo::SetProvider(nullptr);  // the default: the house video
  }
  // Starts the ads on the default provider and asks for a video through the callers' protocol; steps until
  // the card is up.
  HouseVideoCard& Watch(Answer& answer) {
    StartAds();
    // The ads must hold the shared Default() instance, because a test that waits for the
    // provider's thread does so through Default()->WaitIdle().
    EXPECT_EQ(ads->provider(), HouseVideoProvider::Default().get());
    EXPECT_TRUE(Request(answer));
    EXPECT_TRUE(StepUntil([] { return HouseVideoProvider::ShownCard() != nullptr; }));
    return *HouseVideoProvider::ShownCard();
  }
  // A press and release at the centre of an element, as a finger would; false when it is not there.
  static bool Tap(const std::string& path) {
    SceneObject* o = Find(path);
    if (!o) return false;
    // worldRect is read straight away with no frame in between, so the layout has to be brought up
    // to date here.
    ui::UiSystem::UpdateLayout();
    const ui::Rect r = o->GetComponent<ui::RectTransform>()->worldRect();
    const Vec2 at(r.x + r.width / 2, r.y + r.height / 2);
    ui::EventSystem::InjectPointer(ui::PointerAction::Down, at);
    ui::EventSystem::InjectPointer(ui::PointerAction::Up, at);
    return true;
  }
  // Steps unscaled time up to t seconds into the card.
  void PlayTo(HouseVideoCard& card, float t) {
    while (card.elapsed() < t - 1e-4f) Frames(1);
  }
};

TEST_F(HouseVideoTest, WatchedToTheEndItEarnsOnceAndTheCloseReloads) {
  Answer a;
  HouseVideoCard& card = Watch(a);
  EXPECT_EQ(Time::timeScale(), 0);
  ASSERT_TRUE(card.TitleText);
  EXPECT_EQ(card.TitleText->text, "DOOR RUSH");
  EXPECT_EQ(card.CountdownText->text, "REWARD IN 15");
  PlayTo(card, 10);
  // The countdown rounds up: with 10 to just under 11 seconds played, 5 to just over 4 remain, and
  // both read as 5.
  EXPECT_EQ(card.CountdownText->text, "REWARD IN 5");
  PlayTo(card, HouseVideoCard::kLengthSeconds);
  EXPECT_TRUE(card.earned());
  EXPECT_EQ(card.CountdownText->text, "REWARD EARNED!");
  // The event begins on the provider's thread and the answer arrives on the main one, so the wait
  // is for the answer itself and not for a fixed number of frames.
  ASSERT_TRUE(StepUntil([&] { return a.calls == 1; }));
  EXPECT_TRUE(a.value);
  EXPECT_TRUE(a.onMainThread);
  EXPECT_EQ(Time::timeScale(), 1) << "the reward restores game time";
  EXPECT_TRUE(Logger::CapturedContains("HandleRewardedAdRewarded event received for 1 reward"));
  EXPECT_TRUE(HouseVideoProvider::ShownCard()) << "the viewer closes it";

  ASSERT_TRUE(Tap("HouseVideo/Close"));
  Frames(1);
  EXPECT_FALSE(HouseVideoProvider::ShownCard());
  // Availability returns once the next video has loaded, which also shows that the close has been
  // handled.
  ASSERT_TRUE(StepUntil([&] { return ads->IsRewardedAvailableToShow.load(); }));
  EXPECT_TRUE(Logger::CapturedContains("HandleRewardedAdClosed event received"));
  // Closing after the reward must not answer the caller a second time.
  EXPECT_EQ(a.calls, 1);
  Answer next;
  EXPECT_TRUE(Request(next)) << "the next video is loaded";
}

TEST_F(HouseVideoTest, ClosedAfterTheCloseButtonAppearsItDoesNotEarn) {
  Answer a;
  HouseVideoCard& card = Watch(a);
  // 6 s lies between the close button at 5 s and the reward at 15 s, so the tap finds a button but
  // nothing has been earned.
  PlayTo(card, 6);
  ASSERT_TRUE(card.closeShown());
  ASSERT_TRUE(Tap("HouseVideo/Close"));
  ASSERT_TRUE(StepUntil([&] { return ads->IsRewardedAvailableToShow.load(); }));
  // A further second gives a wrongly sent answer time to arrive before the count is checked.
  Seconds(1);
  EXPECT_EQ(a.calls, 0) << "closed early: no call, no grant";
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Logger::CapturedContains("HandleRewardedAdRewarded"));
}

TEST_F(HouseVideoTest, TheCloseButtonAndBackDoNothingBeforeFiveSeconds) {
  Answer a;
  HouseVideoCard& card = Watch(a);
  PlayTo(card, 4.9f);
  EXPECT_FALSE(card.closeShown());
  EXPECT_FALSE(Find("HouseVideo/Close")) << "no close button yet";
  // Press returns true here and again after five seconds, so its result only tells that the card
  // took the key; whether the card closed has to be read from ShownCard.
  EXPECT_TRUE(ui::BackKey::Press()) << "the card takes Back";
  Frames(1);
  EXPECT_TRUE(HouseVideoProvider::ShownCard()) << "and stays up";
  PlayTo(card, HouseVideoCard::kCloseAfterSeconds);
  EXPECT_TRUE(Find("HouseVideo/Close"));
  EXPECT_TRUE(ui::BackKey::Press()) << "Back closes it now";
  Frames(1);
  EXPECT_FALSE(HouseVideoProvider::ShownCard());
  ASSERT_TRUE(StepUntil([&] { return ads->IsRewardedAvailableToShow.load(); }));
  EXPECT_EQ(a.calls, 0);
}

TEST_F(HouseVideoTest, ItCountsOnUnscaledTimeWhileGameTimeStands) {
  Answer a;
  HouseVideoCard& card = Watch(a);
  ASSERT_EQ(Time::timeScale(), 0);
  const double gameTime = Time::timeAsDouble();
  const float shownAt = card.elapsed();
  Frames(20, 0.25f);  // 5 s of unscaled time
  EXPECT_NEAR(card.elapsed() - shownAt, 5.0f, 1e-3f);
  EXPECT_EQ(Time::timeAsDouble(), gameTime) << "game time stood still";
  EXPECT_TRUE(card.closeShown());
  // The text shows the ceiling of the time left: at 5.02 s played, 9.98 s remain and it reads
  // REWARD IN 10, while the bar is filled to 5.02 / 15, about 0.335.
  EXPECT_EQ(card.CountdownText->text,
            "REWARD IN " + std::to_string(static_cast<int>(std::ceil(15 - card.elapsed()))));
  EXPECT_NEAR(card.ProgressFill->fillAmount, card.elapsed() / 15, 1e-4f);
}

TEST_F(HouseVideoTest, ItSurvivesASceneChangeWhileUp) {
  Answer a;
  HouseVideoCard& card = Watch(a);
  // A Ref can be tested after the scene change even if the card was destroyed, which the plain
  // reference cannot.
  Ref<HouseVideoCard> ref = &card;
  SceneManager::LoadScene("HouseVideoTestScene");
  Frames(2);
  EXPECT_TRUE(ref);
}

TEST_F(HouseVideoTest, TheProviderRaisesEveryEventOnAThreadOfItsOwn) {
  // A provider of the test's own, used without the ads in between, so the handlers below run on
  // the very thread that raises the events.
  auto provider = std::make_shared<HouseVideoProvider>();
  std::mutex mutex;
  std::vector<std::pair<std::string, std::thread::id>> heard;
  auto hear = [&](const char* what) {
    std::lock_guard lock(mutex);
    heard.emplace_back(what, std::this_thread::get_id());
  };
  bool initialised = false;
  provider->Initialise([&] {
    hear("initialised");
    initialised = true;
  });
  // Waiting here ensures that the callback has run before the ad is made, and puts "initialised"
  // first in the list.
  provider->WaitIdle();
  std::unique_ptr<RewardedAd> ad = provider->CreateAd("ignored");
  RewardedAdHandlers h;
  h.onLoaded = [&] { hear("loaded"); };
  h.onOpening = [&] { hear("opened"); };
  h.onEarnedReward = [&](double amount, const std::string& type) {
    EXPECT_EQ(amount, 1);
    EXPECT_EQ(type, "reward");
    hear("earned");
  };
  h.onClosed = [&] { hear("closed"); };
  h.onFailedToShow = [&](const std::string&) { hear("failed to show"); };
  ad->SetHandlers(h);
  EXPECT_FALSE(ad->IsLoaded());
  ad->Load({});
  EXPECT_FALSE(ad->IsLoaded()) << "a short load";
  provider->WaitIdle();
  EXPECT_TRUE(ad->IsLoaded());
  ad->Show();
  // Showing uses up the loaded video at once, before the card has played, which is why the second
  // Show further down fails.
  EXPECT_FALSE(ad->IsLoaded());
  HouseVideoCard* card = HouseVideoProvider::ShownCard();
  ASSERT_TRUE(card);
  while (!card->earned()) Frames(1, 0.25f);
  Frames(1);
  ASSERT_TRUE(Tap("HouseVideo/Close"));
  Frames(1);
  // The closed event must be recorded before the second Show, or the order of the last two names
  // would be left to chance.
  provider->WaitIdle();
  ad->Show();  // shown once: a second show fails
  provider->WaitIdle();
  std::vector<std::string> names;
  for (const auto& [what, thread] : heard) {
    names.push_back(what);
    EXPECT_NE(thread, mainThread) << what;
  }
  // Comparing the whole list checks the order and also that no event came twice.
  EXPECT_EQ(names, (std::vector<std::string>{"initialised", "loaded", "opened", "earned", "closed",
                                             "failed to show"}));
  EXPECT_TRUE(initialised);
  ad.reset();
}

TEST_F(HouseVideoTest, AVideoLetGoOfWhileUpTakesItsCardAndRaisesNothing) {
  Answer a;
  Watch(a);
  Frames(10);
  ads->ForceDispose();  // the memory watchdog's release
  // The caller gets its answer, a false, inside ForceDispose itself: no frame runs between the two
  // lines.
  EXPECT_EQ(a.calls, 1);
  EXPECT_FALSE(a.value);
  Frames(1);
  EXPECT_FALSE(HouseVideoProvider::ShownCard());
  // First the provider's thread runs dry, then five frames let the main thread deliver whatever
  // was queued; a late event would raise the count above 1.
  HouseVideoProvider::Default()->WaitIdle();
  Frames(5);
  EXPECT_EQ(a.calls, 1);
}

}  // namespace
}  // namespace wobble
