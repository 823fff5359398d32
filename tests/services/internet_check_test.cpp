// The connectivity watch on the virtual clock with a scripted check: the panel and the time it holds, the
// period in real time, the setting that turns it off; the review prompt's count of menu entries, the star
// popup, what a rating opens and stores; and the desktop rule over interface listings.
#include "services/internet_check.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.hpp"
#include "services/time_setters.hpp"

#include "core/prefs_keys.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/runtime/tasks.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/device_utility.hpp"
#include "platform/services/in_app_review.hpp"
#include "platform/services/url_opener.hpp"
#include "platform/ui/selectable.hpp"

namespace wobble {
namespace {

// Exact in binary: 20 frames are exactly 5 s.
constexpr float kQuarter = 0.25f;

class WatchTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    net = std::make_shared<ScriptedDeviceUtility>();
    DeviceUtility::SetProvider(net);
    // The opener captures this fixture, so TearDown has to remove it before the fixture is gone.
    // Returning true reports each link as opened.
    Url::SetOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    Url::SetOpener(nullptr);
    // A fresh scripted provider is left behind instead of nullptr, which would bring back the
    // host's real network for whatever test runs next.
    DeviceUtility::SetProvider(std::make_shared<ScriptedDeviceUtility>());
    Settings::Replace(saved);
    Time::SetTimeScale(1);
    GameTest::TearDown();
  }
  InternetCheckAndReviewPop& Start() {
    watch = InternetCheckAndReviewPop::Create();
    Frames(1);
    return *watch;
  }
  // Counts the matches among the root objects of both scenes instead of stopping at the first, so
  // a stacked second panel or popup shows up as 2.
  static int Live(const char* name) {
    int n = 0;
    for (Scene* s : {&SceneManager::GetActiveScene(), &SceneManager::PersistentScene()})
      for (SceneObject* o : s->GetRootGameObjects())
        if (o->name() == name) ++n;
    return n;
  }
  // Looks the popup up afresh on each call and gives nullptr when none is up, so a test need not
  // hold a pointer past the popup's end.
  static ReviewPopup* Popup() {
    SceneObject* o = Find("ReviewPopup");
    return o ? o->GetComponent<ReviewPopup>() : nullptr;
  }

  std::shared_ptr<ScriptedDeviceUtility> net;
  InternetCheckAndReviewPop* watch = nullptr;
  std::vector<std::string> opened;
  // Copied when the fixture is constructed, before a test body can call Settings::Replace, so
  // TearDown restores the settings the test started from.
  Settings saved = Settings::Get();
};

// ---------------------------------------------------------------- the watch

TEST_F(WatchTest, ChecksAtOnceThenEveryFiveRealSecondsEvenWithGameTimeStopped) {
  InternetCheckAndReviewPop& w = Start();
  EXPECT_EQ(w.checks(), 1) << "at start";
  EXPECT_EQ(Live("NoInternetPanel"), 0);
  Time::SetTimeScale(0);  // a video on screen
  // 19 quarter-second frames make 4.75 s, just short of the period, and the next frame reaches 5
  // s. Game time is stopped throughout, so a timer running on scaled time would stay at one check.
  Frames(19, kQuarter);
  EXPECT_EQ(w.checks(), 1);
  Frames(1, kQuarter);
  EXPECT_EQ(w.checks(), 2);
  Frames(20, kQuarter);
  EXPECT_EQ(w.checks(), 3);
  EXPECT_EQ(Time::timeScale(), 0) << "a good check with no panel changes nothing";
}

TEST_F(WatchTest, ALostConnectionHoldsGameTimeUnderOnePanelWhateverSetsItBack) {
  InternetCheckAndReviewPop& w = Start();
  net->connected = false;
  Frames(20, kQuarter);
  ASSERT_EQ(Live("NoInternetPanel"), 1);
  EXPECT_TRUE(Logger::CapturedContains("Ping Failed"));
  EXPECT_EQ(Time::timeScale(), 0);
  // 40 frames are 10 s, hence two more checks: one at start, one that raised the panel and these
  // two make 4.
  Frames(40, kQuarter);
  EXPECT_EQ(Live("NoInternetPanel"), 1) << "repeated failed checks do not stack panels";
  EXPECT_EQ(w.checks(), 4);

  // Something (an ad's close, a resume) sets the scale back within each frame: no game time passes.
  EXPECT_EQ(FramesSettingTimeBack(app, 30), 0);
  const double before = Time::timeAsDouble();

  net->connected = true;
  // 20 frames cover a whole period, so a check falls within them wherever in the period the 30
  // frames above ended.
  Frames(20, kQuarter);
  EXPECT_EQ(Live("NoInternetPanel"), 0);
  EXPECT_TRUE(Logger::CapturedContains("Ping Successful"));
  EXPECT_EQ(Time::timeScale(), 1);
  Frames(10);
  EXPECT_GT(Time::timeAsDouble(), before) << "time runs again";
}

TEST_F(WatchTest, ThePanelsRetryButtonRereadsTheConnection) {
  InternetCheckAndReviewPop& w = Start();
  net->connected = false;
  // Calling the check directly raises the panel without waiting out the 5 s period.
  w.CheckInternetAvailability();
  Frames(1);
  SceneObject* retry = Find("NoInternetPanel/Dim/Card/Retry");
  ASSERT_NE(retry, nullptr);
  const int checks = w.checks();
  // The click checks within the call, since the count is read with no frame in between.
  retry->GetComponent<ui::Button>()->Click();
  EXPECT_EQ(w.checks(), checks + 1);
  EXPECT_EQ(Live("NoInternetPanel"), 1) << "still offline";
  net->connected = true;
  retry->GetComponent<ui::Button>()->Click();
  Frames(1);
  EXPECT_EQ(Live("NoInternetPanel"), 0);
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(WatchTest, TheSettingTurnsTheCheckOff) {
  Settings off = saved;
  off.connectivityCheck = false;
  // The setting has to be in place before Start, because the first check belongs to the start
  // itself. The 15 s that follow would otherwise hold three more checks.
  Settings::Replace(off);
  net->connected = false;
  InternetCheckAndReviewPop& w = Start();
  Frames(60, kQuarter);
  EXPECT_EQ(w.checks(), 0);
  EXPECT_EQ(net->checks, 0) << "the device is never asked";
  EXPECT_EQ(Live("NoInternetPanel"), 0);
  EXPECT_EQ(Time::timeScale(), 1);
}

// A panel template that builds nothing: one line says so, and game time is not frozen behind no panel (no
// return of the connection could lift such a hold).
TEST_F(WatchTest, APanelTemplateThatBuildsNothingIsReportedOnceAndFreezesNothing) {
  InternetCheckAndReviewPop& w = Start();
  // Replaced after Start, so the first check has already passed with the connection up. Of the
  // three checks counted below, the last two fail and both meet the empty template, yet only one
  // report may appear.
  w.noInterentPrefab = [] { return static_cast<SceneObject*>(nullptr); };
  net->connected = false;
  Frames(40, kQuarter);
  ASSERT_EQ(w.checks(), 3);
  int reports = 0;
  for (const std::string& line : Logger::Captured())
    reports += line.find("no-internet panel: its template made nothing") != std::string::npos;
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Time::timeScale(), 1);
  const double before = Time::timeAsDouble();
  Frames(10);
  EXPECT_GT(Time::timeAsDouble(), before) << "time runs on";
  net->connected = true;
  Frames(20, kQuarter);
  EXPECT_EQ(Time::timeScale(), 1);
}

// ---------------------------------------------------------------- the review prompt

// Menu entries (1-based) at which the popup appears, answered "later" each time, over 20 entries: the
// first on the third; after "later" the fifth entry is an offer the alternation switch suppresses, and
// the period is back to three.
TEST_F(WatchTest, ThePromptComesOnTheThirdEntryThenEveryOtherFifthAfterLater) {
  InternetCheckAndReviewPop& w = Start();
  std::vector<int> shownAt;
  for (int entry = 1; entry <= 20; ++entry) {
    w.MainmenuSceneLoaded();
    Frames(1);
    if (Popup()) {
      shownAt.push_back(entry);
      // The answer and the frame after it take the popup down. Were it still up, the next entry
      // would find it and be recorded as well.
      w.OnReviewLaterBtn();
      Frames(1);
    }
  }
  // 3 shown (switch 0 -> 1); 8 suppressed (1 -> 0); 11 shown; 16 suppressed; 19 shown.
  EXPECT_EQ(shownAt, (std::vector<int>{3, 11, 19}));
}

TEST_F(WatchTest, TheSwitchFlipsEvenWhenAPopupIsAlreadyUp) {
  InternetCheckAndReviewPop& w = Start();
  w.ShowReviewPopUp();
  Frames(1);
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(w.reviewPopTurn, 1);
  // At 0 an offer is due to show. Left at 1, the second call would be a suppressed one and would
  // prove nothing about a popup that is already up.
  w.reviewPopTurn = 0;
  w.ShowReviewPopUp();
  Frames(1);
  EXPECT_EQ(Live("ReviewPopup"), 1) << "no second popup";
  EXPECT_EQ(w.reviewPopTurn, 1) << "flipped all the same";
}

// The stars are numbered 1..5: choosing n lights exactly the first n, one after another, and the submit
// button grows in and stays grown whatever is chosen after.
class StarsTest : public WatchTest, public ::testing::WithParamInterface<int> {};

TEST_P(StarsTest, ChoosingAStarLightsThatManyAndShowsTheRateButton) {
  const int n = GetParam();
  Start().ShowReviewPopUp();
  Frames(1);
  ReviewPopup* p = Popup();
  ASSERT_NE(p, nullptr);
  // Stops the test here if the count is wrong, because the loop below indexes five images.
  ASSERT_EQ(p->startImages.size(), 5u);
  EXPECT_EQ(p->reviewStars, -1);
  EXPECT_EQ(p->rateBtn->transform().localScale(), Vec3(0)) << "hidden before a choice";
  // Choosing five first and interrupting after 20 frames leaves a star partly grown, so the second
  // choice has to cancel that run as well as start its own. With n = 2, images 0 and 1 must end at
  // scale 1 and images 2 to 4 at 0.
  p->OnStarClick(5);
  Frames(20);
  p->OnStarClick(n);  // a second choice restarts the stars, not the button
  // Five stars at about 50 frames each, with 2 spare frames per star and 60 at the end: 320
  // frames, enough for the longest choice.
  Frames(5 * 52 + 60);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(p->startImages[i]->transform().localScale(), Vec3(i < n ? 1.0f : 0.0f)) << "star " << i;
  EXPECT_EQ(p->rateBtn->transform().localScale(), Vec3(1));
}

INSTANTIATE_TEST_SUITE_P(OneToFive, StarsTest, ::testing::Values(1, 2, 3, 4, 5));

TEST_F(WatchTest, LitStarsGrowInOneAfterAnother) {
  Start().ShowReviewPopUp();
  Frames(1);
  ReviewPopup* p = Popup();
  p->OnStarClick(3);
  Frames(25);  // half of the first star's 50 frames
  const float first = p->startImages[0]->transform().localScale().x;
  // The wide limits only ask that the star is partly grown, so they do not tie the test to one
  // easing curve.
  EXPECT_GT(first, 0.2f);
  EXPECT_LT(first, 0.8f);
  EXPECT_EQ(p->startImages[1]->transform().localScale().x, 0) << "waits for the first";
  // 75 frames in all: the first star finished at about 50, and the second is part of the way
  // through its own growth.
  Frames(50);
  EXPECT_EQ(p->startImages[0]->transform().localScale().x, 1);
  EXPECT_GT(p->startImages[1]->transform().localScale().x, 0);
}

struct RatingCase {
  int stars;
  bool reviewed;  // stored and never prompted again
  // Compared with kInAppReviewSdkLevel to choose between the store page, as for 0, and the store's
  // own review flow, as for 30.
  int sdkLevel;
};

// Each rating goes through the real popup, a star click and then submit, so the hand-over from
// popup to watch is tested along with the outcome.
class RatingTest : public WatchTest, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(RatingTest, FourOrFiveStarsStoreTheReviewAndOpenTheStoreThreeOrFewerActAsLater) {
  const RatingCase c = GetParam();
  net->sdkLevel = c.sdkLevel;
  InternetCheckAndReviewPop& w = Start();
  w.ShowReviewPopUp();
  Frames(1);
  Popup()->OnStarClick(c.stars);
  Popup()->OnSubmiBtn();
  Frames(5);
  EXPECT_EQ(Live("ReviewPopup"), 0);
  EXPECT_EQ(Pref::IsReviewed.Get(), c.reviewed ? 1 : 0);
  EXPECT_EQ(w.isLaterPressed, !c.reviewed);
  // The store page is expected only for a good rating below the in-app level. A good rating at or
  // above it goes to the review flow, and a poor one opens nothing.
  const bool store = c.reviewed && c.sdkLevel < InternetCheckAndReviewPop::kInAppReviewSdkLevel;
  EXPECT_EQ(opened, store ? std::vector<std::string>{"market://details?id=com.wobbleparty.game"}
                          : std::vector<std::string>{});
  if (c.reviewed && !store) {
    // This test installs no client factory, so the default client answers the request with an
    // error. The flow must log it and clear its running flag, or no later rating could start one.
    EXPECT_TRUE(Logger::CapturedContains("requestFlowOperationRoutine"));
    EXPECT_TRUE(Logger::CapturedContains("review info error: "));
    EXPECT_FALSE(w.IsTryingToAskForReview) << "the flow finished";
  }
  // After "later" the fifth entry is suppressed and the eighth shows the popup, so twelve entries
  // are enough to bring it back. A stored review keeps it away.
  for (int entry = 0; entry < 12; ++entry) w.MainmenuSceneLoaded();
  Frames(1);
  EXPECT_EQ(Popup() != nullptr, !c.reviewed);
}

// 3 and 4 stars sit on either side of the limit, and the last case repeats five stars on a device
// with the in-app flow.
INSTANTIATE_TEST_SUITE_P(Ratings, RatingTest,
                         ::testing::Values(RatingCase{1, false, 0}, RatingCase{3, false, 0},
                                           RatingCase{4, true, 0}, RatingCase{5, true, 0},
                                           RatingCase{5, true, 30}));

// A store client that answers as told, a frame later, and counts what it was asked.
struct ScriptedReview : InAppReviewClient {
  // Static because the factory hands each client over to its new owner and the test keeps no
  // pointer to it. The values outlive a test, so SetUp assigns all four again.
  static inline int requests = 0, launches = 0;
  static inline std::string requestError, launchError;
  void RequestReviewFlow(RequestDone done) override {
    ++requests;
    // Posting the answer keeps the flow running after the request returns, which is what lets a
    // test send a second rating in the middle of it. The posted task holds its own copy of done
    // and does not touch the client.
    MainThread::Post([done] { done(requestError, "info-7"); });
  }
  void LaunchReviewFlow(const std::string& info, LaunchDone done) override {
    ++launches;
    // The token from the request has to come back unchanged at launch.
    EXPECT_EQ(info, "info-7");
    MainThread::Post([done] { done(launchError); });
  }
};

// An empty error means that step succeeds. A failed request leaves nothing to launch, so launches
// is then 0, while a failed launch still counts as 1.
struct FlowCase {
  const char* name;
  std::string requestError, launchError;
  int launches;
};

class ReviewFlowTest : public WatchTest, public ::testing::WithParamInterface<FlowCase> {
 protected:
  void SetUp() override {
    // The base goes first because it creates net, which the next line uses.
    WatchTest::SetUp();
    net->sdkLevel = 30;
    ScriptedReview::requests = ScriptedReview::launches = 0;
    ScriptedReview::requestError = GetParam().requestError;
    ScriptedReview::launchError = GetParam().launchError;
    InAppReviewClient::SetFactory([] { return std::make_unique<ScriptedReview>(); });
  }
  void TearDown() override {
    // Removed before the base is torn down, so later tests get the default client again.
    InAppReviewClient::SetFactory(nullptr);
    WatchTest::TearDown();
  }
};

TEST_P(ReviewFlowTest, TheStoresFlowRunsOnceAtATimeAndEndsOnAnyError) {
  const FlowCase c = GetParam();
  InternetCheckAndReviewPop& w = Start();
  w.OnReviewSubmitBtn(5);
  EXPECT_TRUE(w.IsTryingToAskForReview);
  // Were this rating to start a flow of its own, requests would reach 2.
  w.OnReviewSubmitBtn(4);  // a second rating while the flow runs starts none
  // Waits at most 30 frames for the flag to clear, so a flow that never ends fails here instead of
  // hanging the run.
  ASSERT_TRUE(StepUntil([&] { return !w.IsTryingToAskForReview; }, 30));
  EXPECT_EQ(ScriptedReview::requests, 1);
  EXPECT_EQ(ScriptedReview::launches, c.launches);
  EXPECT_TRUE(Logger::CapturedContains("requestFlowOperationRoutine"));
  // With no request error the text searched for is the bare prefix, which must then be missing
  // from the log. Otherwise the prefix and the error have to appear together, as in "review info
  // error: NetworkError".
  EXPECT_EQ(Logger::CapturedContains("review info error: " + c.requestError), !c.requestError.empty());
  EXPECT_EQ(Logger::CapturedContains("launchFlowOperationRoutine"), c.launches == 1);
  EXPECT_TRUE(opened.empty()) << "no store page where the store's own flow exists";
  // The rating counts as given even when the request or the launch fails, so the player is not
  // prompted again.
  EXPECT_EQ(Pref::IsReviewed.Get(), 1);
}

INSTANTIATE_TEST_SUITE_P(Flows, ReviewFlowTest,
                         ::testing::Values(FlowCase{"launched", "", "", 1},
                                           FlowCase{"requestfails", "NetworkError", "", 0},
                                           FlowCase{"launchfails", "", "Cancelled", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WatchTest, SubmitBeforeAStarSendsNothing) {
  InternetCheckAndReviewPop& w = Start();
  w.ShowReviewPopUp();
  Frames(1);
  // reviewStars is still -1 here. Passed on as a rating it would fall under "three or fewer" and
  // count as "later", so the popup has to stay up and isLaterPressed stay false.
  Popup()->OnSubmiBtn();
  Frames(1);
  EXPECT_EQ(Live("ReviewPopup"), 1);
  EXPECT_FALSE(w.isLaterPressed);
}

TEST_F(WatchTest, TheFeedbackMailCarriesTheStarsEncoded) {
  InternetCheckAndReviewPop& w = Start();
  w.SendEmail(2);
  // Guards the index below when no link was opened. The expected text has each space written as
  // %20, as a mail link requires.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0],
            "mailto:support@wobbleparty.example?subject=Review%20about%20gameWobble%20Party"
            "&body=I%20am%20giving%20you%20the%20stars%20are%202%20stars.");
}

TEST_F(WatchTest, MenuEntryOpensTheDailyRewardWhenAvailableAndNotClosed) {
  InternetCheckAndReviewPop& w = Start();
  int opens = 0;
  bool available = true;
  // Both callbacks refer to locals of this test, so no menu entry may follow once its body has
  // ended.
  w.IsDailyRewardAvailable = [&] { return available; };
  w.dailyRewardPrefab = [&] { ++opens; };
  w.MainmenuSceneLoaded();
  EXPECT_EQ(opens, 1);
  // The reward is still available here, so the closed flag alone holds it back; the last entry
  // reverses the two conditions.
  w.IsDailyRewardClosed = true;
  w.MainmenuSceneLoaded();
  EXPECT_EQ(opens, 1);
  w.IsDailyRewardClosed = false;
  available = false;
  w.MainmenuSceneLoaded();
  EXPECT_EQ(opens, 1);
}

// ---------------------------------------------------------------- the desktop rule

struct ListingCase {
  const char* what;
  std::vector<InterfaceAddress> listing;
  bool connected;
};

// Fills the first four bytes of the zeroed address array and marks the family as 4. The three
// flags are passed in because the cases differ in them.
InterfaceAddress V4(const char* name, bool up, bool running, bool loopback, std::array<uint8_t, 4> a) {
  InterfaceAddress i{name, up, running, loopback, 4, {}};
  std::copy(a.begin(), a.end(), i.address.begin());
  return i;
}
// Builds an interface that is up and running, so the address alone decides. Only the leading two
// bytes and a final 1 are set: 0xfe, 0x80 gives fe80::1 and 0x20, 0x01 gives 2001::1.
InterfaceAddress V6(const char* name, uint8_t b0, uint8_t b1) {
  InterfaceAddress i{name, true, true, false, 6, {}};
  i.address[0] = b0;
  i.address[1] = b1;
  i.address[15] = 1;
  return i;
}

// The rule is a plain function over a listing, so these cases need neither the game fixture nor a
// provider.
class ListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListingTest, SomeNonLoopbackInterfaceUpWithARoutableAddress) {
  EXPECT_EQ(AnyNetworkConnected(GetParam().listing), GetParam().connected) << GetParam().what;
}

// Each failing case takes away one condition: the carrier, the up flag, a routable address or the
// address itself. 169.254.x.x and fe80:: are link-local ranges, valid only on the local link, so
// they do not count as a connection.
INSTANTIATE_TEST_SUITE_P(
    Listings, ListingTest,
    ::testing::Values(
        ListingCase{"nothing", {}, false},
        ListingCase{"loopback only", {V4("lo", true, true, true, {127, 0, 0, 1})}, false},
        ListingCase{
            "wired, up",
            {V4("lo", true, true, true, {127, 0, 0, 1}), V4("eth0", true, true, false, {192, 168, 1, 7})},
            true},
        ListingCase{"up without a carrier", {V4("eth0", true, false, false, {192, 168, 1, 7})}, false},
        ListingCase{"down", {V4("wlan0", false, false, false, {10, 0, 0, 3})}, false},
        ListingCase{"a self-assigned address only", {V4("eth0", true, true, false, {169, 254, 3, 4})}, false},
        ListingCase{"IPv6 link-local only", {V6("eth0", 0xfe, 0x80)}, false},
        ListingCase{"IPv6 global", {V6("eth0", 0x20, 0x01)}, true},
        ListingCase{
            "an entry without an address", {InterfaceAddress{"eth0", true, true, false, 0, {}}}, false}),
    [](const auto& info) {
      // Test names may not hold spaces or punctuation, so only letters and digits are kept:
      // "wired, up" becomes "wiredup". Two descriptions must not shrink to the same name. The cast
      // is needed because isalnum is undefined for negative char values.
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

TEST(DeviceUtilityTest, TheHostsListingReadsAndAScriptedProviderStandsInUntilRemoved) {
  // Reads the real interfaces of the machine running the test, so the answer is not known in
  // advance. The provider is compared with the rule applied to this listing instead of with a
  // fixed value.
  const auto listing = ReadInterfaces();
  ASSERT_TRUE(listing.has_value());
  auto scripted = std::make_shared<ScriptedDeviceUtility>();
  scripted->connected = false;
  DeviceUtility::SetProvider(scripted);
  EXPECT_FALSE(DeviceUtility::Current().IsNetworkAvailable());
  EXPECT_EQ(scripted->checks, 1);
  // Passing nullptr drops the scripted provider and brings the host's own back.
  DeviceUtility::SetProvider(nullptr);
  EXPECT_EQ(DeviceUtility::Current().IsNetworkAvailable(), AnyNetworkConnected(*listing));
  EXPECT_EQ(DeviceUtility::Current().SdkLevel(), 0) << "a desktop has no phone OS level";
  // Leaves a scripted provider in place again, so tests that run later do not depend on the host's
  // network.
  DeviceUtility::SetProvider(std::make_shared<ScriptedDeviceUtility>());
}

}  // namespace
}  // namespace wobble
