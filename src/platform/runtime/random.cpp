/*
 * Turns one 128-bit xorshift state into integers, floats, points and rotations, all drawn through
 * NextU32, so a seed and the same calls in the same order repeat the results. The point methods
 * draw again until a candidate fits, so they use a varying number of draws. The free functions
 * forward to one generator without a lock.
 */
#include "platform/runtime/random.hpp"

#include <cmath>

namespace wobble {

void Rng::Seed(uint32_t seed) {
  // splitmix32 spreads any seed (0 included) over the xorshift128 state.
  uint32_t z = seed;
  for (auto& s : s_) {
    z += 0x9e3779b9u;
    uint32_t x = z;
    x = (x ^ (x >> 16)) * 0x85ebca6bu;
    x = (x ^ (x >> 13)) * 0xc2b2ae35u;
    s = x ^ (x >> 16);
  }
  // Xorshift maps an all-zero state to itself, so NextU32 would return 0 forever.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Rng::NextU32() {
  uint32_t t = s_[0] ^ (s_[0] << 11);
  s_[0] = s_[1];
  s_[1] = s_[2];
  s_[2] = s_[3];
  s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
  return s_[3];
}

int Rng::Range(int min, int max) {
  // No number is drawn here, so an empty range leaves the sequence where it was.
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Scales the draw by the span and keeps the high 32 bits: for Range(1, 7) a draw of 0x80000000
  // times 6, shifted, gives 3, so the result is 4.
  return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

float Rng::Range(float min, float max) {
  // 23 bits of mantissa over [0, 1] inclusive.
  const float t = static_cast<float>(NextU32() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu);
  return min + (max - min) * t;
}

Vec3 Rng::insideUnitSphere() {
  for (;;) {
    Vec3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(v, v) <= 1.0f) return v;
  }
}

Vec3 Rng::onUnitSphere() {
  for (;;) {
    Vec3 v = insideUnitSphere();
    const float len = glm::length(v);
    // Dividing by a length near 0 would magnify rounding errors, and 0 itself has no direction.
    if (len > 1e-3f) return v / len;
  }
}

Vec2 Rng::insideUnitCircle() {
  for (;;) {
    Vec2 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(v, v) <= 1.0f) return v;
  }
}

Quat Rng::rotation() {
  Quat q(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
  return Math::Normalized(q);
}

namespace Random {
Rng& Shared() {
  static Rng rng;
  return rng;
}
void InitState(uint32_t seed) {
  Shared().Seed(seed);
}
int Range(int min, int max) {
  return Shared().Range(min, max);
}
float Range(float min, float max) {
  return Shared().Range(min, max);
}
float value() {
  return Shared().value();
}
Vec3 insideUnitSphere() {
  return Shared().insideUnitSphere();
}
Vec3 onUnitSphere() {
  return Shared().onUnitSphere();
}
Vec2 insideUnitCircle() {
  return Shared().insideUnitCircle();
}
Quat rotation() {
  return Shared().rotation();
}
}  // namespace Random

}  // namespace wobble
