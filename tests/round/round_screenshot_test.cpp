// What a player sees of a round, drawn for real (Mesa's llvmpipe through SDL's offscreen driver): the
// count-in over the course and the win screen. Skipped only when no GL context can be made at all. Set
// WOBBLE_SCREENSHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <string>

#include "screenshot_fixture.hpp"

#include "characters/velk_controller.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

class RoundScreenshotTest : public ScreenshotTest {
 protected:
  RoundScreenshotTest() { randomSeed = 7; }
  void SetUp() override {
    ScreenshotTest::SetUp();
    if (!Open(640, 360)) GTEST_SKIP() << "no GL context";
  }
};

TEST_F(RoundScreenshotTest, CountInOverTheCourseThenTheWinScreen) {
  GameController* gc = &LoadLevel("Test-Level");
  gc->StartCounting();
  Frames(20);
  Picture countIn = Shot("round-count-in.png");
  ASSERT_EQ(countIn.width, 640);
  // The big yellow number in the middle, the green course below it.
  EXPECT_GT(countIn.Share(0.4f, 0.15f, 0.6f, 0.55f, 255, 199, 41), 0.01);
  EXPECT_GT(countIn.Share(0.0f, 0.6f, 1.0f, 1.0f, 143, 209, 79, 60), 0.2);

  Frames(150);  // play has started
  ASSERT_TRUE(gc->IsGameStarted);
  gc->_Player->Velk_Parts.clear();
  gc->_Player->COMP->SetPosition(Vec3(0, 1, 61));
  Frames(30);
  ASSERT_TRUE(gc->IsGameComplete);
  Picture win = Shot("round-win.png");
  EXPECT_GT(win.Share(0.2f, 0.2f, 0.8f, 0.45f, 255, 199, 41), 0.05) << "QUALIFIED! in yellow";
  EXPECT_GT(win.Share(0.3f, 0.55f, 0.7f, 0.75f, 89, 209, 92, 50), 0.05) << "the green Continue button";
}

}  // namespace
}  // namespace wobble
