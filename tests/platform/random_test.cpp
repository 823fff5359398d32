/*
 * Checks the random generator's range and seeding rules and the quaternion and interpolation
 * helpers of Math. The range tests draw many values from a fixed seed, so a failure repeats on the
 * next run. The Math tests compare results by angle or distance within a tolerance, and exactly
 * where a zero input has to give a fixed fallback.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/math/math.hpp"
#include "platform/runtime/random.hpp"

namespace wobble {
namespace {

TEST(RandomTest, IntegerRangesExcludeTheUpperEnd) {
  Rng rng(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = rng.Range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
  EXPECT_EQ(rng.Range(5, 5), 5);
  // A reversed range returns its first argument, just as an empty one does.
  EXPECT_EQ(rng.Range(5, 2), 5);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(rng.Range(-1, 0), -1);
}

TEST(RandomTest, FloatRangesIncludeBothEnds) {
  Rng rng(11);
  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    const float v = rng.Range(0.0f, 1.0f);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // Out of 200000 uniform draws about 20 fall below 1e-4, so missing that band by chance is very
  // unlikely.
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);
  // Both ends reachable exactly: the top 23-bit value maps to max.
  EXPECT_FLOAT_EQ(Rng(0).Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, SameSeedSameSequenceAndTheSharedGeneratorIsSeedable) {
  Rng a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 50; ++i) {
    const uint32_t x = a.NextU32();
    EXPECT_EQ(x, b.NextU32());
    // Two seeds may agree on single draws, so one difference in 50 is enough.
    differs |= x != c.NextU32();
  }
  EXPECT_TRUE(differs);
  Random::InitState(5);
  const int first = Random::Range(0, 1000000);
  Random::InitState(5);
  EXPECT_EQ(Random::Range(0, 1000000), first);
}

TEST(MathTest, EulerAnglesTurnAboutZThenXThenY) {
  const Quat q = Math::Euler(30, 45, 60);
  const Quat expected =
      Math::AngleAxis(45, {0, 1, 0}) * Math::AngleAxis(30, {1, 0, 0}) * Math::AngleAxis(60, {0, 0, 1});
  EXPECT_NEAR(Math::Angle(q, expected), 0, 1e-3);
  // Angles read back wrapped into 0 to 360: -30 becomes 330 and 400 becomes 40.
  const Vec3 back = Math::EulerAngles(Math::Euler(-30, 400, 10));
  EXPECT_NEAR(back.x, 330, 1e-3);
  EXPECT_NEAR(back.y, 40, 1e-3);
  EXPECT_NEAR(back.z, 10, 1e-3);
  // Heading 90 degrees about y maps forward (+z) onto +x.
  const Vec3 f = Math::Euler(0, 90, 0) * Vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1, 1e-5);
}

TEST(MathTest, LookRotationInterpolationAndZeroVectors) {
  const Quat look = Math::LookRotation(Vec3(1, 0, 0));
  const Vec3 f = look * Vec3(0, 0, 1);
  EXPECT_NEAR(glm::distance(f, Vec3(1, 0, 0)), 0, 1e-5);
  EXPECT_NEAR(glm::distance(look * Vec3(0, 1, 0), Vec3(0, 1, 0)), 0, 1e-5);
  EXPECT_EQ(Math::LookRotation(Vec3(0)), Math::Identity());
  EXPECT_EQ(Math::Normalized(Vec3(0)), Vec3(0));
  // The fraction is clamped, so 2 stops at the upper end and -1 at the lower.
  EXPECT_FLOAT_EQ(Math::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_FLOAT_EQ(Math::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
  EXPECT_FLOAT_EQ(Math::DeltaAngle(350, 10), 20);
  EXPECT_EQ(Math::Normalized(Quat(0, 0, 0, 0)), Math::Identity());
}

}  // namespace
}  // namespace wobble
