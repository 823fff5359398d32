#pragma once
// Seedable random numbers with the engine's rule: integer ranges include the lower end and exclude the upper
// end; float ranges include both ends.
#include <cstdint>

#include "platform/math/math.hpp"

namespace wobble {

class Rng {
 public:
  explicit Rng(uint32_t seed = 0x5eed) { Seed(seed); }
  void Seed(uint32_t seed);
  uint32_t NextU32();
  // [min, max); min when max <= min.
  int Range(int min, int max);
  // [min, max], either order.
  float Range(float min, float max);
  float value() { return Range(0.0f, 1.0f); }
  Vec3 insideUnitSphere();
  Vec3 onUnitSphere();
  Vec2 insideUnitCircle();
  Quat rotation();

 private:
  uint32_t s_[4];
};

// The game's shared generator.
namespace Random {
void InitState(uint32_t seed);
int Range(int min, int max);
float Range(float min, float max);
float value();
Vec3 insideUnitSphere();
Vec3 onUnitSphere();
Vec2 insideUnitCircle();
Quat rotation();
Rng& Shared();
}  // namespace Random

}  // namespace wobble
