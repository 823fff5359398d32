#pragma once
// The animator tests' fixture: an App stepped at 60 frames a second, with the log captured.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/animator.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble::anim_test {

constexpr float kDt = 1.0f / 60.0f;

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    Logger::ClearCapture();
  }
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(std::lround(s / kDt)); i < n; ++i) app.Step(kDt);
  }
  App app;
};

}  // namespace wobble::anim_test
