// The reward screen's video with a scripted provider: a watched video pays the prize
// and ends the reward step; one closed before its reward leaves the prize up (and may then be declined);
// declining while the video is on its way loses nothing that is being watched.
#include <gtest/gtest.h>

#include <memory>

#include "result_fixture.hpp"

#include "ads/ads_manager.hpp"
#include "core/prefs_keys.hpp"
#include "platform/scene/objects.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/selectable.hpp"

namespace wobble {
namespace {

using Step = ScriptedRewardedVideo::Step;
using On = ScriptedRewardedVideo::On;

class RewardVideoTest : public ResultTest {
 protected:
  void SetUp() override {
    ResultTest::SetUp();
    videos->LoadAs(Step{RewardedEvent::Loaded});
  }
  // The prize of a won tournament's sack (560 in all), with a video ready.
  ResultManager& PrizeWithAVideo() {
    ResultManager& rm =
        PrepareAndLoad({.tournament = true, .results = {1, 1, 1}, .position = 1, .finalists = 5});
    EXPECT_TRUE(StepUntil(
        [] { return AdsManager::Instance() && AdsManager::Instance()->IsRewardedAvailableToShow.load(); }));
    SpinTo(rm, 3);
    return rm;
  }
  static void Collect() { Find("CollectRewardBtn")->GetComponent<ui::Button>()->onClick.Invoke(); }
};

TEST_F(RewardVideoTest, AWatchedVideoPaysThePrizeAndEndsTheStep) {
  ResultManager& rm = PrizeWithAVideo();
  Collect();
  EXPECT_FALSE(AdsManager::Instance()->IsRewardedAvailableToShow.load());
  ASSERT_TRUE(StepUntil([&] { return rm.isRewardReceived; }));
  EXPECT_TRUE(rm.IsRewarded);
  EXPECT_EQ(rm.levelCoinsCount, 560);
  EXPECT_FALSE(Shown(rm.RewardScreen));
  EXPECT_TRUE(Shown(rm.ResultStatsScreen));
  ASSERT_TRUE(UntilStored(rm));
  EXPECT_EQ(Pref::TotalCoins.Get(), 560);
  EXPECT_EQ(Pref::TotalXp.Get(), 120);
}

TEST_F(RewardVideoTest, AVideoClosedBeforeItsRewardLeavesThePrizeUp) {
  videos->ShowAs({Step{RewardedEvent::Opened}, Step{RewardedEvent::Closed}});
  ResultManager& rm = PrizeWithAVideo();
  Collect();
  Seconds(2);
  EXPECT_FALSE(rm.isRewardReceived);
  EXPECT_FALSE(rm.IsRewarded);
  EXPECT_TRUE(Shown(rm.RewardScreen));
  EXPECT_EQ(rm.levelCoinsCount, 60);
  // A video is offered again and may still be watched, or the prize declined.
  videos->ShowAs(ScriptedRewardedVideo::DefaultShow());
  ASSERT_TRUE(StepUntil([] { return AdsManager::Instance()->IsRewardedAvailableToShow.load(); }));
  Collect();
  ASSERT_TRUE(StepUntil([&] { return rm.isRewardReceived; }));
  EXPECT_EQ(rm.levelCoinsCount, 560);
}

TEST_F(RewardVideoTest, DecliningWhileTheVideoIsOnItsWayLosesNoReward) {
  videos->ShowAs({Step{RewardedEvent::Opened}, Step{RewardedEvent::Earned, On::Main, 0.3},
                  Step{RewardedEvent::Closed, On::Main, 0.35}});
  ResultManager& rm = PrizeWithAVideo();
  Collect();
  rm.SkipRewardClicked();
  rm.RewardSkipClicked();
  EXPECT_FALSE(rm.isRewardReceived) << "the decline waits for the video asked for";
  EXPECT_TRUE(Shown(rm.RewardScreen));
  ASSERT_TRUE(UntilStored(rm));
  EXPECT_TRUE(rm.IsRewarded);
  EXPECT_EQ(rm.levelCoinsCount, 560);
  EXPECT_EQ(Pref::TotalCoins.Get(), 560);
}

TEST_F(RewardVideoTest, AVideoClosedEarlyLeavesThePrizeToDecline) {
  videos->ShowAs({Step{RewardedEvent::Opened}, Step{RewardedEvent::Closed}});
  ResultManager& rm = PrizeWithAVideo();
  Collect();
  Seconds(1);  // past the wait for a late reward
  rm.SkipRewardClicked();
  EXPECT_TRUE(rm.isRewardReceived);
  ASSERT_TRUE(UntilStored(rm));
  EXPECT_EQ(Pref::TotalCoins.Get(), 60);
}

}  // namespace
}  // namespace wobble
