#pragma once
// A level component whose hazards start when play starts (blocks, fruit, balls, vanishing hexagons, ...).
namespace wobble {

class RoundMechanics {
 public:
  virtual ~RoundMechanics() = default;
  virtual void StartRoundMechanics() = 0;
};

}  // namespace wobble
