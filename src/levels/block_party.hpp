#pragma once
// The block round: walls with gaps travel one after another along a path across the arena, and whoever
// is not standing in a gap is swept off into the death collider.
#include <vector>

#include "levels/round_mechanics.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class PathFollower;
class WaypointPath;

class BlockParty : public Component,
                   public RoundMechanics,
                   public SceneSingleton<BlockParty, InstancePolicy::LastWins> {
 public:
  // The kinds of block to send: inactive objects of the level, copied when sent.
  std::vector<Ref<SceneObject>> _Blocks;
  Ref<WaypointPath> _Path;
  float DelayBetweenBlocks = 3;  // one end of the pause between blocks; the other is 5
  Ref<Transform> _BlocksContainer;

  void OnEnable() override { ClaimSceneInstance(this); }
  void StartRoundMechanics() override { StartSpawningBlocks(); }

  void StartSpawningBlocks();
  // At the last waypoint: the block has crossed and goes.
  void SetEndAction(SceneObject* block);

  // The kind of the next block: never the one sent last.
  int NextBlockIndex();
  int lastIndex() const { return LastIndex; }
  int sentCount() const { return sent_; }

 private:
  Routine StartSpawning();
  SceneObject* SendBlock(int index);

  int LastIndex = 0;
  int sent_ = 0;
  bool spawning_ = false;
};

// On every block: freezes its travel once the round is decided.
class Block : public Component {
 public:
  void Start() override;
  void Update() override;
  bool stopped() const { return stoped; }

 private:
  Ref<PathFollower> move;
  bool stoped = false;
};

}  // namespace wobble
