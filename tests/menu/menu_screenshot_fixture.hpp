#pragma once
// A real window for pictures of the menu and its screens, with the scripted video provider and the process's
// transition canvas cleared after each test.
#include <memory>

#include "screenshot_fixture.hpp"

#include "flow/transition_canvas.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/scene/objects.hpp"
#include "platform/services/scripted_rewarded_video.hpp"

namespace wobble {

class MenuScreenshotFixture : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    if (!Open(960, 540)) GTEST_SKIP() << "no GL context";
    RewardedVideo::SetProvider(std::make_shared<ScriptedRewardedVideo>());
  }
  void TearDown() override {
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    RewardedVideo::SetProvider(nullptr);
    RunningPlatform::Reset();
    ScreenshotTest::TearDown();
  }
};

}  // namespace wobble
