#pragma once
// Internal to the tween library: what a value tween writes through, and how one is made.
#include <memory>

#include "platform/runtime/random.hpp"
#include "platform/tween/tween.hpp"

namespace wobble {

struct TweenAccess {
  static Tween Make(uint32_t slot, uint32_t generation) {
    Tween t;
    t.slot_ = slot;
    t.generation_ = generation;
    return t;
  }
  static uint32_t Slot(const Tween& t) { return t.slot_; }
  static uint32_t Generation(const Tween& t) { return t.generation_; }
  static Sequence MakeSequence(Tween t) {
    Sequence s;
    s.tween_ = t;
    return s;
  }
  static Tween Of(const Sequence& s) { return s.tween_; }
};

namespace tween_detail {

// Writes an eased fraction (0 at the start value, 1 at the end, beyond for overshooting eases) onto whatever
// the tween animates. Never called once the tween's target is destroyed.
class Driver {
 public:
  virtual ~Driver() = default;
  // Reads the start value; relative makes the end value an offset from it.
  virtual void Start(bool relative) = 0;
  virtual void Apply(float eased) = 0;
};

// A new tween playing on its own, the system registered with the main loop.
Tween Create(std::unique_ptr<Driver> driver, float duration, Object* target, Ease ease = Ease::OutQuad);
// Logs a skipped call and returns a handle to nothing.
Tween Skip(const char* what);
// Shakes draw from their own generator, so the game's shared one keeps its sequence; reseeded per App.
Rng& ShakeRng();

}  // namespace tween_detail
}  // namespace wobble
