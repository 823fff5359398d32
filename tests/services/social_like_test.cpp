// The social follow reward: each page's button opens its link once and marks it, only the second completes
// the reward (character 38), and that mark and the reward reach the store together or not at all.
#include "services/social_like.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_fixture.hpp"
#include "platform/store_faults.hpp"

#include "core/prefs_keys.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/scene/objects.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/url_opener.hpp"
#include "platform/store/preference_store.hpp"

namespace wobble {
namespace {

class SocialLikeTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    AnalyticsRecorder::Default().Clear();
    Url::SetOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    Url::SetOpener(nullptr);
    GameTest::TearDown();
  }
  SocialLike& Make() {
    SocialLike* s = SceneObject::Create("Social")->AddComponent<SocialLike>();
    s->UpdateUnlocksAndSelected = [this] { ++refreshes; };
    Frames(1);
    return *s;
  }
  static std::vector<std::string> DesignEvents() {
    std::vector<std::string> names;
    for (const AnalyticsEvent& e : AnalyticsRecorder::Default().Recorded())
      if (e.kind == AnalyticsEvent::Kind::Design) names.push_back(e.name);
    return names;
  }

  std::vector<std::string> opened;
  int refreshes = 0;
};

// Either order: the first page marks, the second completes; a page pressed again does nothing.
class FollowOrderTest : public SocialLikeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FollowOrderTest, OnlyTheSecondPageCompletesTheReward) {
  const bool fbFirst = GetParam();
  SocialLike& s = Make();
  const Settings& links = Settings::Get();
  auto press = [&](bool fb) { fb ? s.UI_OnFbBtn() : s.UI_OnInstaBtn(); };
  press(fbFirst);
  EXPECT_EQ(Pref::Skins.Get(SocialLike::kRewardSkin), 0) << "one page grants nothing";
  EXPECT_EQ(refreshes, 0);
  press(fbFirst);
  EXPECT_EQ(opened.size(), 1u) << "a followed page's button does nothing more";
  press(!fbFirst);
  EXPECT_EQ(Pref::Skins.Get(SocialLike::kRewardSkin), 1);
  EXPECT_EQ(Pref::FbRewarded.Get(), 1);
  EXPECT_EQ(Pref::InstaRewarded.Get(), 1);
  EXPECT_EQ(refreshes, 1) << "the shop refreshes its marks";
  const std::string fb = links.facebookPageLink, insta = links.instagramPageLink;
  EXPECT_EQ(opened, fbFirst ? (std::vector<std::string>{fb, insta}) : (std::vector<std::string>{insta, fb}));
  EXPECT_EQ(DesignEvents(), fbFirst ? (std::vector<std::string>{"FacebookCompleted", "InstagramCompleted"})
                                    : (std::vector<std::string>{"InstagramCompleted", "FacebookCompleted"}));
}

INSTANTIATE_TEST_SUITE_P(FacebookFirstOrNot, FollowOrderTest, ::testing::Bool());

TEST_F(SocialLikeTest, AStartReadsTheStoredMarksAndFillsTheirRadios) {
  Pref::FbRewarded.Set(1);
  SceneObject* o = SceneObject::Create("Social");
  o->SetActive(false);
  auto* s = o->AddComponent<SocialLike>();
  s->fbRadio = o->AddComponent<ui::Image>();
  s->radioFillSprite = ui::SpriteRef::Named("Icons", "check");
  o->SetActive(true);
  Frames(1);
  EXPECT_TRUE(s->isFbRewarded);
  EXPECT_FALSE(s->isInstaRewarded);
  EXPECT_EQ(s->fbRadio->sprite, s->radioFillSprite);
  s->UI_OnFbBtn();
  EXPECT_TRUE(opened.empty()) << "already followed in an earlier run";
  s->UI_OnInstaBtn();
  EXPECT_EQ(Pref::Skins.Get(SocialLike::kRewardSkin), 1);
}

// The completing mark cannot be saved: neither it nor the reward reaches the file, so the next run offers
// the page again rather than holding a reward without its mark (or the other way round).
TEST_F(SocialLikeTest, TheCompletingMarkAndTheRewardAreSavedTogether) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("wobble-social-" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(file);
  Prefs::Reset(file);
  Pref::TotalCoins.Set(0);  // the file exists
  SocialLike& s = Make();
  s.UI_OnFbBtn();
  storetest::RefuseWritesOf(file, "Skins38");
  s.UI_OnInstaBtn();
  Prefs::Reset(file);
  EXPECT_EQ(Pref::FbRewarded.Get(), 1) << "the first page's mark was saved on its own";
  EXPECT_EQ(Pref::InstaRewarded.Get(), 0);
  EXPECT_EQ(Pref::Skins.Get(SocialLike::kRewardSkin), 0);
  Prefs::UseMemoryOnly();
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace wobble
