// What a player sees of the results scene, drawn for real: the podium of a won round with its stands
// risen, and the stats screen of a lost one with its Menu and Retry buttons. Set WOBBLE_SCREENSHOT_DIR to
// keep the pictures.
#include <gtest/gtest.h>

#include "screenshot_fixture.hpp"

#include "core/level_manager.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "results/result_manager.hpp"

namespace wobble {
namespace {

class ResultScreenshotTest : public ScreenshotTest {
 protected:
  ResultScreenshotTest() { randomSeed = 3; }
  void SetUp() override {
    ScreenshotTest::SetUp();
    if (!Open(640, 360)) GTEST_SKIP() << "no GL context";
  }
  // A normal round that left the player at `position`.
  ResultManager& Visit(int result, int position) {
    LevelManager& lm = IdleLevelManager(100);
    lm.SetUpAllPlayersInfo(19);
    lm.Results = {result, 0, 0};
    int next = 1;
    for (size_t i = 0; i < lm.AllPlayersInfo.size(); ++i) {
      if (i == 0) continue;
      if (next == position) ++next;
      lm.AllPlayersInfo[i]->_Position = next++;
    }
    lm.AllPlayersInfo[0]->_Position = position;
    SceneManager::LoadScene("_Result");
    Frames(1);
    return *ResultManager::Instance();
  }
};

TEST_F(ResultScreenshotTest, ThePodiumThenTheStatsOfALostRound) {
  Visit(1, 2);
  Frames(50);  // the crowd is falling and the three stands are up, before the backdrop darkens it
  Picture podium = Shot("results-podium.png");
  ASSERT_EQ(podium.width, 640);
  EXPECT_GT(podium.Share(0.45f, 0.5f, 0.65f, 0.7f, 230, 180, 40, 60), 0.1) << "the gold stand of the winner";
  EXPECT_GT(podium.Share(0.3f, 0.7f, 0.9f, 0.82f, 215, 55, 90, 60), 0.1)
      << "the red carpet before the stands";

  DestroyImmediate(LevelManager::Instance()->gameObject());
  ResultManager& rm = Visit(-1, 14);
  ASSERT_TRUE(StepUntil([&] { return rm.onwardButtonsShown; }));
  Frames(30);
  Picture stats = Shot("results-stats.png");
  EXPECT_GT(stats.Share(0.3f, 0.25f, 0.7f, 0.65f, 255, 255, 255, 20), 0.5) << "the stats card";
  EXPECT_GT(stats.Share(0.25f, 0.83f, 0.42f, 0.92f, 61, 153, 255, 50), 0.4) << "the blue Menu button";
  EXPECT_GT(stats.Share(0.58f, 0.83f, 0.75f, 0.92f, 255, 199, 41, 50), 0.4) << "the yellow Retry button";
}

}  // namespace
}  // namespace wobble
