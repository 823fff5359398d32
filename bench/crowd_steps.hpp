#pragma once
// The bare-physics yardstick: twenty thirteen-part test characters on a ground box, pushed along at 12
// units per second while turning, one fixed step (0.02 s) at a time. physics_bench times it alone; the
// round bench runs it in the same process so that its ratios come from one run on one machine state.
#include <chrono>
#include <vector>

#include "../tests/platform/physics_ragdoll.hpp"
#include "platform/runtime/app.hpp"

namespace wobble::bench {

class CrowdSteps {
 public:
  static constexpr float kStep = 0.02f;

  explicit CrowdSteps(int substeps = 1) {
    Physics::SetSubsteps(substeps);
    crowd_ = physics_test::MakeCrowd();
    for (int i = 0; i < 50; ++i) app_.Step(kStep);
  }

  // Seconds of the physics step alone; the crowd's push is given before the clock starts.
  template <class StepFn>
  double TimedStep(bool moving, StepFn&& step) {
    if (moving) {
      const Vec3 direction = schedule_.Next(crowd_, kStep);
      for (physics_test::Ragdoll& r : crowd_) r.Move(direction, 12, kStep);
    }
    const auto start = std::chrono::steady_clock::now();
    step(app_);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double TimedStep(bool moving) {
    return TimedStep(moving, [](App& app) { app.Step(kStep); });
  }

 private:
  App app_;
  std::vector<physics_test::Ragdoll> crowd_;
  physics_test::HeadingSchedule schedule_;
};

}  // namespace wobble::bench
