#pragma once
// The hidden-path tile round: its finish line and its tiles (the first ten hold the two path starts: one
// among indexes 0..4, the other among 5..9). Two paths are drawn at the start; only their tiles hold.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class SquareTile;

class TipToeLevel : public Component, public SceneSingleton<TipToeLevel, InstancePolicy::FirstWins> {
 public:
  Ref<Transform> FinalLine;
  std::vector<Ref<SquareTile>> _AllSquareTiles;

  void OnEnable() override { ClaimSceneInstance(this); }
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
};

}  // namespace wobble
