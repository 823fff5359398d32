#pragma once
// The two jump rounds: a sweeping beam to jump over on one arena. The jump box (_colider) widens with the
// difficulty; in the showdown the floor platforms also shake and drop one after another in a pattern.
#include <string>
#include <vector>

#include "levels/round_mechanics.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class BoxCollider;

// The jump box's x size at difficulty D (0..100): 2 at 0, 8 at 100.
float JumpBoxWidth(float difficulty);

class JumpClub : public Component, public SceneSingleton<JumpClub, InstancePolicy::LastWins> {
 public:
  Ref<BoxCollider> _colider;

  void OnEnable() override { ClaimSceneInstance(this); }
  void Start() override;
};

// Platform indexes into JumpShowDown::Platforms in drop order.
struct DropPattern {
  std::vector<int> pattren = {0, 0, 0, 0};
};

template <>
struct FieldCodec<DropPattern> {
  static bool Read(DropPattern& out, const nlohmann::json& j, FieldReadContext& ctx, std::string& err);
  static constexpr bool kHasRefs = false;
  static void Remap(DropPattern&, const ObjectRemap&) {}
};

class JumpShowDown : public Component,
                     public RoundMechanics,
                     public SceneSingleton<JumpShowDown, InstancePolicy::LastWins> {
 public:
  std::vector<Ref<SceneObject>> Platforms;
  float PlatformDropDelay = 5;
  std::vector<DropPattern> pattrens;
  Ref<BoxCollider> _colider;

  void OnEnable() override { ClaimSceneInstance(this); }
  void Start() override;
  void StartRoundMechanics() override { StartDropping(); }

  void StartDropping();
  // The pattern this round drops by, -1 before the drops start.
  int patternIndex() const { return pattern_; }
  // Platform indexes in the order they began to shake.
  const std::vector<int>& shaken() const { return shaken_; }

 private:
  Routine Drop();
  void DropPlatform(int index);

  bool dropping_ = false;
  int pattern_ = -1;
  std::vector<int> shaken_;
};

}  // namespace wobble
