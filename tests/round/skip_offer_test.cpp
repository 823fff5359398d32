// The tournament's skip offer played through the UI with the desktop's house video: watched to its end it
// keeps the player in the tournament; declined, closed early or with no video to show, the loss stands.
#include <gtest/gtest.h>

#include <memory>

#include "game_fixture.hpp"

#include "ads/ads_manager.hpp"
#include "ads/house_video.hpp"
#include "core/level_manager.hpp"
#include "devtools/ui_taps.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/rewarded_video.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "round/game_controller.hpp"
#include "round/ui_controller.hpp"

namespace wobble {
namespace {

enum class Answer { WatchToTheEnd, CloseEarly, Decline, NoVideo };

struct SkipCase {
  const char* name;
  Answer answer;
  float tapAfter;  // seconds of the offer's ten gone by before the tap
  bool staysIn;
  friend void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }
};

class SkipOfferTest : public GameTest, public ::testing::WithParamInterface<SkipCase> {
 protected:
  void TearDown() override {
    RewardedVideo::SetProvider(nullptr);
    Time::SetTimeScale(1);
    GameTest::TearDown();
  }

  static bool Press(const char* caption) {
    ui::Button* b = ShownButton(caption);
    if (b) Tap(*b);
    return b != nullptr;
  }
};

TEST_P(SkipOfferTest, TheVideoDecidesWhetherTheLossOfASectionStands) {
  const SkipCase c = GetParam();
  if (c.answer == Answer::NoVideo) {
    // A provider whose every load fails: the offer's button finds no video.
    auto videos = std::make_shared<ScriptedRewardedVideo>();
    videos->FailLoads(1000);
    RewardedVideo::SetProvider(videos);
  }
  GameController& gc = LoadLevel("Test-Level", [](LevelManager& lm) {
    lm.IsTournmentMode = true;
    lm.SectionNumber = 1;
    lm.SelectedLevel = MovementType::DoorDash;
  });
  LevelManager* lm = LevelManager::Instance();
  lm->SetUpAllPlayersInfo(19);
  if (c.answer != Answer::NoVideo) {
    ASSERT_TRUE(StepUntil([] { return AdsManager::Instance()->IsRewardedAvailableToShow.load(); }));
  }
  gc.StartCounting();
  Seconds(2.5f);
  ASSERT_TRUE(gc.IsGameStarted);
  gc.DoGameOver();
  Frames(2);
  ASSERT_TRUE(UIController::Instance()->TournamentLevelSkipScreen->activeSelf());

  Ref<GameController> round = &gc;
  Seconds(c.tapAfter);
  if (c.answer == Answer::Decline) {
    ASSERT_TRUE(Press("NO THANKS"));
  } else {
    ASSERT_TRUE(Press("STAY IN"));
  }
  if (c.answer == Answer::WatchToTheEnd || c.answer == Answer::CloseEarly) {
    ASSERT_TRUE(StepUntil([] { return HouseVideoProvider::ShownCard() != nullptr; }, 120));
    EXPECT_EQ(Time::timeScale(), 0) << "the round stands still while the video shows";
    const float watch = c.answer == Answer::WatchToTheEnd ? HouseVideoCard::kLengthSeconds
                                                          : HouseVideoCard::kCloseAfterSeconds;
    Seconds(watch + 0.2f);
    ASSERT_EQ(HouseVideoProvider::ShownCard()->earned(), c.answer == Answer::WatchToTheEnd);
    ui::Button* close = ShownButton(HouseVideoProvider::ShownCard()->CloseButton.get());
    ASSERT_NE(close, nullptr) << "the card's close button is up";
    Tap(*close);
  }
  // Long enough for the reward to land, or for the offer's ten seconds to run out.
  StepUntil([&] { return !round || gc.IsGameOver; }, 60 * 15);
  if (c.staysIn) {
    EXPECT_FALSE(round) << "the skip leaves the round";
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "_MainMenu");
    EXPECT_EQ(lm->SectionNumber, 2);
    EXPECT_EQ(lm->Results[0], 1);
    EXPECT_EQ(lm->AllPlayersInfo.size(), 10u);
  } else {
    ASSERT_TRUE(round);
    EXPECT_TRUE(gc.IsGameOver);
    EXPECT_TRUE(UIController::Instance()->GameLoseScreen->activeSelf());
    EXPECT_EQ(lm->SectionNumber, 1);
    EXPECT_EQ(lm->Results[0], -1);
  }
  EXPECT_EQ(Time::timeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, SkipOfferTest,
                         ::testing::Values(SkipCase{"Watched", Answer::WatchToTheEnd, 0, true},
                                           // The reward restores time a moment before it is paid.
                                           SkipCase{"WatchedFromTheLastMoment", Answer::WatchToTheEnd, 9.9f,
                                                    true},
                                           SkipCase{"ClosedEarly", Answer::CloseEarly, 0, false},
                                           SkipCase{"Declined", Answer::Decline, 0, false},
                                           SkipCase{"NoVideo", Answer::NoVideo, 0, false}));

}  // namespace
}  // namespace wobble
