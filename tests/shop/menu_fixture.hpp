#pragma once
// The main menu on the virtual clock for the shop's tests: videos from the scripted provider (they load at
// once and every show earns, unless a test scripts otherwise), the menu entered with taps landing, and the
// process's overlay and provider gone afterwards.
#include <memory>

#include "game_fixture.hpp"

#include "flow/transition_canvas.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/scripted_rewarded_video.hpp"

namespace wobble {

class MenuSceneTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    videos = std::make_shared<ScriptedRewardedVideo>();
    RewardedVideo::SetProvider(videos);
  }
  void TearDown() override {
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    RewardedVideo::SetProvider(nullptr);
    RunningPlatform::Reset();
    GameTest::TearDown();
  }
  // The menu with an idle level manager of this difficulty, once the overlay's cover lets taps through.
  void EnterMenu(float difficulty = 100) {
    EnsureTransitionCanvas();
    IdleLevelManager(difficulty);
    SceneManager::LoadScene("_MainMenu");
    Seconds(2);
  }

  std::shared_ptr<ScriptedRewardedVideo> videos;
};

}  // namespace wobble
