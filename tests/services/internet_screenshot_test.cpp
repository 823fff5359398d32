// What a player sees of the connectivity watch and the review prompt, drawn for real: the no-internet panel
// over a round that stands still under it, the star-rating popup over the menu with four stars chosen, and
// the menu's follow panel with one page followed.
// Set WOBBLE_SCREENSHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <memory>

#include "screenshot_fixture.hpp"

#include "core/level_manager.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/device_utility.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "platform/services/url_opener.hpp"
#include "platform/ui/selectable.hpp"
#include "round/game_controller.hpp"
#include "services/internet_check.hpp"
#include "services/social_like.hpp"

namespace wobble {
namespace {

// Draws three states of the game's UI for real and judges each picture by how much of a rectangle
// has about a given colour. Each test brings the game to its state, runs enough frames for the
// animations to settle, takes a Shot and then measures it with Share. SetUp puts scripted device
// and rewarded video providers into process-wide slots, so TearDown has to replace them before the
// next test.
class InternetScreenshotTest : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    // GTEST_SKIP returns from SetUp here, so the providers below are not installed and net stays
    // null. TearDown still runs after a skip and therefore must not use net.
    if (!Open(960, 540)) GTEST_SKIP() << "no GL context";
    net = std::make_shared<ScriptedDeviceUtility>();
    DeviceUtility::SetProvider(net);
    RewardedVideo::SetProvider(std::make_shared<ScriptedRewardedVideo>());
  }
  void TearDown() override {
    RewardedVideo::SetProvider(nullptr);
    RunningPlatform::Reset();
    // A new instance, so that the connected = false a test left in net does not reach the next
    // test.
    DeviceUtility::SetProvider(std::make_shared<ScriptedDeviceUtility>());
    Time::SetTimeScale(1);
    ScreenshotTest::TearDown();
  }
  // Shared with the provider slot: a change to connected here is what the game sees at its next
  // query.
  std::shared_ptr<ScriptedDeviceUtility> net;
};

TEST_F(InternetScreenshotTest, TheNoInternetPanelOverARound) {
  GameController& gc = LoadLevel("Test-Level");
  gc.StartCounting();
  ASSERT_TRUE(StepUntil([&] { return gc.IsGameStarted; }, 600));
  Frames(60);
  // The connection drops only once the round is running, so the panel has a live course to cover.
  net->connected = false;
  InternetCheckAndReviewPop::Instance()->CheckInternetAvailability();
  Frames(30);
  const Picture p = Shot("no-internet-round.png");
  ASSERT_EQ(p.width, 960);
  EXPECT_GT(p.Share(0.25f, 0.3f, 0.75f, 0.7f, 247, 247, 247, 20), 0.4) << "the white card in the middle";
  EXPECT_GT(p.Share(0.3f, 0.25f, 0.7f, 0.4f, 255, 97, 148, 60), 0.03) << "NO INTERNET in pink";
  EXPECT_GT(p.Share(0.38f, 0.6f, 0.62f, 0.75f, 77, 209, 92, 50), 0.2) << "the green retry button";
  // An upper bound: the rectangle is 192 by 216 pixels, 41472 in all, and fewer than 2074 of them
  // may still have the course's undimmed green.
  EXPECT_LT(p.Share(0.0f, 0.6f, 0.2f, 1.0f, 143, 209, 79, 30), 0.05) << "the course dimmed under it";
}

TEST_F(InternetScreenshotTest, TheRatingPopupWithFourStarsChosen) {
  IdleLevelManager(100);
  SceneManager::LoadScene("_MainMenu");
  Frames(60);
  InternetCheckAndReviewPop* watch = InternetCheckAndReviewPop::Instance();
  ASSERT_NE(watch, nullptr);
  watch->ShowReviewPopUp();
  Frames(1);
  ReviewPopup* popup = Find("ReviewPopup")->GetComponent<ReviewPopup>();
  popup->OnStarClick(4);
  // 218 frames: 52 for each of the four stars and 10 to spare, so the picture shows the finished
  // popup.
  Frames(4 * 52 + 10);
  const Picture p = Shot("rating-popup.png");
  // The four lit stars in yellow left of centre, the fifth grey on the right; the title on one line.
  EXPECT_GT(p.Share(0.3f, 0.42f, 0.6f, 0.58f, 255, 199, 41, 50), 0.2) << "four yellow stars";
  EXPECT_LT(p.Share(0.62f, 0.42f, 0.7f, 0.58f, 255, 199, 41, 50), 0.02) << "the fifth unlit";
  EXPECT_GT(p.Share(0.55f, 0.68f, 0.75f, 0.8f, 77, 209, 92, 50), 0.2) << "the green RATE button grown in";
  EXPECT_GT(p.Share(0.25f, 0.68f, 0.45f, 0.8f, 133, 92, 242, 50), 0.2) << "the purple LATER button";
  EXPECT_LT(p.Share(0.3f, 0.295f, 0.7f, 0.325f, 255, 199, 41, 50), 0.01) << "no second title line";
}

TEST_F(InternetScreenshotTest, TheFollowPanelWithOnePageFollowed) {
  // Answers true without opening anything, so the click counts as a page opened.
  Url::SetOpener([](const std::string&) { return true; });
  IdleLevelManager(100);
  SceneManager::LoadScene("_MainMenu");
  Frames(60);
  SceneObject* follow = Find("Follow");
  ASSERT_NE(follow, nullptr) << "the heart in the settings column";
  follow->GetComponent<ui::Button>()->Click();
  SceneObject* facebook = Find("MenuCanvas/SocialPanel/Card/Facebook/Button");
  ASSERT_NE(facebook, nullptr) << "the panel is up";
  facebook->GetComponent<ui::Button>()->Click();
  Frames(10);
  const Picture p = Shot("follow-panel.png");
  Url::SetOpener(nullptr);
  EXPECT_GT(p.Share(0.4f, 0.45f, 0.7f, 0.55f, 61, 153, 255, 50), 0.3) << "the blue FACEBOOK button";
  EXPECT_GT(p.Share(0.4f, 0.6f, 0.7f, 0.7f, 217, 89, 191, 50), 0.3) << "the pink INSTAGRAM button";
  EXPECT_EQ(follow->GetComponent<SocialLike>()->fbRadio->sprite, ui::SpriteRef::Named("Icons", "check"));
}

}  // namespace
}  // namespace wobble
