#pragma once
// The 63 looks of the characters and the player's trails. Every character carries one SkinLook per look
// (its IdCard's Skins); the one that is active paints the body's renderers through the character's
// CharacterLook and shows its pattern and prop.
#include <string>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class MeshRenderer;

constexpr int kSkinCount = 63;

// The skin ids whose characters play differently (outside the tutorial).
namespace SkinVariant {
constexpr int kFastFeet = 31;     // ground movement input 1.5 times as strong
constexpr int kSlowFall = 33;     // falls no faster than 2 units per second
constexpr int kHighJump = 34;     // jumps 1.5 times as fast upwards
constexpr int kStrongThrow = 35;  // throws bots twice as hard
}  // namespace SkinVariant

// The skin id of the player's roster entry, or -1 in the tutorial or without a roster.
int PlayerSkinId();

// The renderers of one character that a look paints, and the optional pieces it may show.
class CharacterLook : public Component {
 public:
  std::vector<Ref<MeshRenderer>> BodyRenderers;    // torso and head
  std::vector<Ref<MeshRenderer>> LimbRenderers;    // arms and legs
  std::vector<Ref<MeshRenderer>> AccentRenderers;  // hands and feet
  std::vector<Ref<SceneObject>> Patterns;          // belly, stripes, spots, ... (index = pattern - 1)
  std::vector<Ref<SceneObject>> Props;             // hero props (index = prop - 1)
  std::vector<Ref<SceneObject>> Trails;            // the player's trails, by trail index

  // Paints the body and shows exactly the given pattern and prop (0 for none).
  void Apply(const Color& body, const Color& limbs, const Color& accent, const Color& patternColor,
             int pattern, int prop);
};

// One look: colours and pattern, applied when it becomes active.
class SkinLook : public Component {
 public:
  Color BodyColor{0.3f, 0.6f, 1, 1};
  Color LimbColor{0.3f, 0.6f, 1, 1};
  Color AccentColor{1, 1, 1, 1};
  Color PatternColor{1, 1, 1, 1};
  int Pattern = 0;
  int Prop = 0;

  void OnEnable() override;
};

}  // namespace wobble
