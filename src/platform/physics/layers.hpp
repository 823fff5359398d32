#pragma once
// Physics layers 0..31: the one table of names and the 32 x 32 collision matrix. A layer mask is 32 bits,
// 1 << layer per layer, held in an int (-1 is every layer).
#include <initializer_list>
#include <string>
#include <string_view>

namespace wobble {

// The layers game code names by number.
namespace Layers {
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;
constexpr int kBot = 10;          // upright bots
constexpr int kPlayer = 11;       // the upright player, "Player_1"
constexpr int kRagdoll = 12;      // any character gone limp
constexpr int kGround = 14;       // floors, walls, tiles, closed doors and gates
constexpr int kPandulum = 15;     // swinging obstacles
constexpr int kPartyBlocks = 17;  // the block walls
constexpr int kObstacles = 18;    // moving and thrown obstacles
constexpr int kDullHit = 19;      // surfaces that only make a dull hit sound
constexpr int kDrowned = 21;      // characters that died in water
constexpr int kMenuCharacter = 27;
}  // namespace Layers

struct LayerMask {
  int value = 0;

  // -1 for a name that is not in the table. Safe on any thread (the table never changes).
  static int NameToLayer(std::string_view name);
  // "" for an unnamed layer or a number outside 0..31.
  static std::string LayerToName(int layer);
  // Unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  template <class... Names>
  static int GetMask(Names... names) {
    return GetMask({std::string_view(names)...});
  }
};

namespace Physics {
constexpr int kAllLayers = -1;
// Every layer but "Ignore Raycast".
constexpr int kDefaultRaycastLayers = ~(1 << Layers::kIgnoreRaycast);

// The collision matrix. Pairs that already touch stop touching at the next step.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
// Bits of the layers that layer collides with.
int LayerCollisionMask(int layer);
// Back to the table's own matrix.
void ResetLayerCollisionMatrix();
}  // namespace Physics

}  // namespace wobble
