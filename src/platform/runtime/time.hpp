#pragma once
// Frame and game time, in the engine's sense: scaled by the time scale, except the unscaled readings.
#include <cstdint>

namespace wobble {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  // A longer frame is cut to this, so one hitch cannot run a burst of fixed steps.
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  // Inside a fixed step these read the fixed step length.
  static float deltaTime() { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static float fixedDeltaTime() { return kFixedDeltaTime; }
  static float time() { return static_cast<float>(inFixedStep_ ? fixedTime_ : time_); }
  static double timeAsDouble() { return time_; }
  static float fixedTime() { return static_cast<float>(fixedTime_); }
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  static double unscaledTimeAsDouble() { return unscaledTime_; }
  // Real seconds since start on a real clock; equal to unscaled time on the virtual clock.
  static float realtimeSinceStartup();
  static uint64_t frameCount() { return frameCount_; }
  static uint64_t fixedStepCount() { return fixedStepCount_; }
  static bool inFixedTimeStep() { return inFixedStep_; }
  // How far the frame's time has gone past the last fixed step, in steps (0..1): where drawing lies between
  // the last two physics states.
  static float fixedStepFraction() { return fixedStepFraction_; }

  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  // 0 or below means as fast as possible.
  static int targetFrameRate() { return targetFrameRate_; }
  static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

 private:
  friend class App;
  static void Reset() {
    deltaTime_ = unscaledDeltaTime_ = 0;
    time_ = fixedTime_ = unscaledTime_ = 0;
    frameCount_ = fixedStepCount_ = 0;
    inFixedStep_ = false;
    fixedStepFraction_ = 0;
    timeScale_ = 1;
    targetFrameRate_ = -1;
  }
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline double time_ = 0;
  static inline double fixedTime_ = 0;
  static inline double unscaledTime_ = 0;
  static inline uint64_t frameCount_ = 0;
  static inline uint64_t fixedStepCount_ = 0;
  static inline bool inFixedStep_ = false;
  static inline float fixedStepFraction_ = 0;
  static inline float timeScale_ = 1;
  static inline int targetFrameRate_ = -1;
  static inline bool virtualClock_ = true;
};

}  // namespace wobble
