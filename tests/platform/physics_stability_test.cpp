// Stability of twenty test characters over a minute standing, a minute pushed along at 12 units per second
// while turning, and getting up after 3 s fully limp. Prints the figures it asserts.
#include <gtest/gtest.h>

#include <cstdio>

#include "physics_ragdoll.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"

namespace wobble::physics_test {
namespace {

// The tests below count time in steps of this length: 3000 steps make 60 s, and 150 make the 3 s
// limp phase, so changing it changes each duration and makes the printed ones wrong.
constexpr float kStep = 0.02f;
constexpr int kMinute = 3000;  // fixed steps

class RagdollStabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    crowd = MakeCrowd();
    for (int i = 0; i < 50; ++i) app.Step(kStep);  // settle on the ground
  }
  void TearDown() override { Logger::SetEcho(true); }
  App app;
  std::vector<Ragdoll> crowd;
};

TEST_F(RagdollStabilityTest, StandsAMinuteUpright) {
  float worstStretch = 0, worstTilt = 0;
  bool finite = true;
  for (int s = 0; s < kMinute; ++s) {
    app.Step(kStep);
    for (const Ragdoll& r : crowd) {
      // The flag stays false once a bad value is seen. It is needed beside the maxima because
      // std::max(worst, NaN) returns worst, so a character that blew up would leave the stretch
      // and tilt figures looking fine.
      finite = finite && r.Finite();
      worstStretch = std::max(worstStretch, r.MaxStretch());
      worstTilt = std::max(worstTilt, r.RootTilt());
    }
  }
  std::printf("standing 60 s: largest joint stretch %.4f, largest root tilt %.2f degrees\n", worstStretch,
              worstTilt);
  EXPECT_TRUE(finite);
  EXPECT_LE(worstStretch, 0.02f);
  EXPECT_LE(worstTilt, 10.0f);
}

TEST_F(RagdollStabilityTest, PushedAlongAndTurningForAMinuteNobodyFalls) {
  HeadingSchedule schedule;
  float worstStretch = 0, worstTilt = 0, lowest = 10;
  long samples = 0, stretched = 0;
  int falls = 0;
  bool finite = true;
  for (int s = 0; s < kMinute; ++s) {
    const Vec3 direction = schedule.Next(crowd, kStep);
    // Velocities and target rotations are set before the step so that this step's solve already
    // works with them.
    for (Ragdoll& r : crowd) r.Move(direction, 12, kStep);
    app.Step(kStep);
    for (const Ragdoll& r : crowd) {
      finite = finite && r.Finite();
      worstStretch = std::max(worstStretch, r.MaxStretch());
      worstTilt = std::max(worstTilt, r.RootTilt());
      lowest = std::min(lowest, r.RootHeight());
      // This counts character-steps, not characters: one that lies down for 50 steps adds 50.
      falls += r.Fallen() ? 1 : 0;
      stretched += r.StretchedOver(0.05f);
      // The root's joint to the world is free to move, so it is left out here as in StretchedOver.
      // That leaves 12 joints for each of 20 characters over 3000 steps, 720,000 samples, of which
      // fewer than 7,200 may exceed the limit.
      samples += kBodyPartCount - 1;
    }
  }
  const double share = static_cast<double>(stretched) / static_cast<double>(samples);
  std::printf(
      "moving 60 s at 12 u/s: largest stretch %.4f, share of joint samples over 5 cm %.4f %%, largest root "
      "tilt "
      "%.2f degrees, lowest root %.3f, fallen samples %d\n",
      worstStretch, 100 * share, worstTilt, lowest, falls);
  EXPECT_TRUE(finite);
  EXPECT_EQ(falls, 0);
  EXPECT_LT(share, 0.01);
}

TEST_F(RagdollStabilityTest, EveryoneStandsUpAgainAfterThreeSecondsLimp) {
  for (Ragdoll& r : crowd) r.SetDrives(25);
  for (int s = 0; s < 150; ++s) app.Step(kStep);
  int lying = 0;
  // Lying here means not Standing: tilted by 10 degrees or more, or the root at or below 0.85 *
  // 0.9 = 0.765. That is a milder condition than Fallen.
  for (const Ragdoll& r : crowd) lying += r.Standing() ? 0 : 1;
  for (Ragdoll& r : crowd) r.SetDrives(-1);
  int steps = 0, standing = 0;
  for (; steps < 250; ++steps) {
    app.Step(kStep);
    // The count restarts each step, so the loop ends only when the whole crowd stands in the same
    // step, or after 250 steps (5 s).
    standing = 0;
    for (const Ragdoll& r : crowd) standing += r.Standing() ? 1 : 0;
    if (standing == static_cast<int>(crowd.size())) break;
  }
  // And they stay up.
  for (int s = 0; s < 100; ++s) app.Step(kStep);
  float worstTilt = 0;
  bool finite = true;
  for (const Ragdoll& r : crowd) {
    worstTilt = std::max(worstTilt, r.RootTilt());
    finite = finite && r.Finite();
  }
  // The break skips the increment, so the step that got everyone up is number steps + 1.
  std::printf(
      "limp 3 s: %d of 20 down; all standing %.2f s after the drives came back; root tilt 2 s later %.2f\n",
      lying, (steps + 1) * kStep, worstTilt);
  EXPECT_EQ(lying, 20) << "limp means down";
  EXPECT_EQ(standing, 20);
  EXPECT_TRUE(finite);
  EXPECT_LE(worstTilt, 10.0f);
}

}  // namespace
}  // namespace wobble::physics_test
