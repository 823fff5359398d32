// What a player sees of the house video, drawn for real: the full-screen card 6 s in, with its close button
// up, on a 16:9 phone in landscape and on a wider one (house_video.png, house_video_wide.png).
#include <gtest/gtest.h>

#include <string>

#include "screenshot_fixture.hpp"

#include "ads/house_video.hpp"
#include "platform/runtime/time.hpp"

namespace wobble {
namespace {

class HouseVideoScreenshotTest : public ScreenshotTest {
 protected:
  // The card 6 s in, as the ads show it: game time stopped.
  HouseVideoCard& CardAtSixSeconds() {
    Time::SetTimeScale(0);
    HouseVideoCard* card = HouseVideoCard::Create({}, {});
    while (card->elapsed() < 6.2f) Frames(1);
    return *card;
  }
};

TEST_F(HouseVideoScreenshotTest, TheCardFillsAPhoneScreenWithItsRoundCountdownAndCloseButton) {
  if (!Open(1280, 720)) GTEST_SKIP() << "no GL context";
  HouseVideoCard& card = CardAtSixSeconds();
  ASSERT_TRUE(card.closeShown());
  const Picture p = Shot("house_video.png");
  ASSERT_EQ(p.width, 1280);
  EXPECT_GT(p.Share(0.0f, 0.3f, 0.12f, 0.42f, 107, 184, 255, 50), 0.3) << "sky at the left edge";
  EXPECT_GT(p.Share(0.0f, 0.9f, 1.0f, 0.93f, 140, 107, 245, 50), 0.4) << "the floor along the bottom";
  EXPECT_GT(p.Share(0.3f, 0.02f, 0.7f, 0.16f, 255, 199, 41), 0.03) << "the round's name in yellow";
  EXPECT_GT(p.Share(0.03f, 0.05f, 0.23f, 0.12f, 255, 255, 255, 30), 0.05) << "the countdown in white";
  EXPECT_GT(p.Share(0.92f, 0.03f, 0.99f, 0.16f, 255, 97, 148, 50), 0.2) << "the pink close button";

  while (!card.earned()) Frames(1, 0.25f);
  Frames(1);
  const Picture end = Shot("house_video_end.png");
  EXPECT_GT(end.Share(0.03f, 0.05f, 0.23f, 0.12f, 140, 255, 140, 40), 0.05) << "REWARD EARNED! in green";
  EXPECT_LT(end.Share(0.0f, 0.03f, 0.025f, 0.14f, 140, 255, 140, 40), 0.01) << "inside its panel";
}

TEST_F(HouseVideoScreenshotTest, OnAWiderPhoneTheCornersStayInTheCorners) {
  if (!Open(1560, 720)) GTEST_SKIP() << "no GL context";
  CardAtSixSeconds();
  const Picture p = Shot("house_video_wide.png");
  ASSERT_EQ(p.width, 1560);
  EXPECT_GT(p.Share(0.0f, 0.9f, 1.0f, 0.93f, 140, 107, 245, 50), 0.4) << "the floor reaches both edges";
  EXPECT_GT(p.Share(0.93f, 0.03f, 0.99f, 0.16f, 255, 97, 148, 50), 0.2) << "the close button top right";
  EXPECT_GT(p.Share(0.02f, 0.05f, 0.19f, 0.12f, 255, 255, 255, 30), 0.05) << "the countdown top left";
}

}  // namespace
}  // namespace wobble
