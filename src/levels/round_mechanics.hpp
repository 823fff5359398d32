#pragma once
// A level component whose hazards start when play starts (blocks, fruit, balls, vanishing hexagons, ...).
#include "core/round_state.hpp"

namespace wobble {

class RoundMechanics {
 public:
  virtual ~RoundMechanics() = default;
  virtual void StartRoundMechanics() = 0;
};

// The round has been won or lost (hazards freeze or stop coming).
inline bool RoundDecided() {
  const RoundState* r = RoundState::Current();
  return r && (r->Complete() || r->Over());
}

}  // namespace wobble
