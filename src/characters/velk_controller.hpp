#pragma once
// The body of every character, player and bots alike: the fields the rest of the game reads and writes.
#include <string>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class AudioSource;

class VelkController : public Component {
 public:
  bool _IsDead = false;       // out of the round
  bool _IsQualified = false;  // crossed the finish
  int _EnemyJumpTrigger = 0;
  int _EnemyGrabTrigger = 0;
  bool _isMovingJumpAllowed = true;
  bool _GotHit = false;
  bool useControls = true;  // the player; bots have it off
  Vec2 EnemyInput{0, 0};    // bot move input: x sideways, y forward
  float moveSpeed = 10;
  float jumpForce = 18;
  float StepDuration = 0.2f;
  Vec3 StartPosition{0};
  bool balanced = true;
  Ref<Transform> COMP;  // centre-of-mass point, followed by level logic, bots and the camera
  std::vector<Ref<SceneObject>> Velk_Parts;
  Ref<AudioSource> SoundSource;

  void Awake() override;
  void Update() override;
};

}  // namespace wobble
