#pragma once
// The hidden-path tile round: its finish line and its tiles (the first ten hold the two path starts: one
// among indexes 0..4, the other among 5..9). Two paths are drawn at the start; only their tiles hold.
#include <vector>

#include "platform/scene/component.hpp"

namespace wobble {

class SquareTile;

class TipToeLevel : public Component {
 public:
  Ref<Transform> FinalLine;
  std::vector<Ref<SquareTile>> _AllSquareTiles;

  static TipToeLevel* Instance() { return instance_.get(); }
  void OnEnable() override {
    if (!instance_) instance_ = this;
  }
  void Start() override;
  void Update() override;

  // A path from a start tile drawn among indexes 0..4 (the first) or 5..9 (the second).
  void BuildPath1();
  void BuildPath2();
  // Walks right, ahead or left from tile, marking the path and unlinking the steps taken, until no
  // neighbour is left; a walk that meets the other path stops growing there.
  static void SetNextTileInPath(SquareTile* tile);

 private:
  void BuildPathFrom(int first, int last);
  static inline Ref<TipToeLevel> instance_;
};

}  // namespace wobble
