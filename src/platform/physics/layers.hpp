#pragma once
// Physics layers 0..31: the 32 x 32 collision matrix and a table of names, which the game fills. A layer
// mask is 32 bits, 1 << layer per layer, held in an int (-1 is every layer).
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace wobble {

// The layers the engine itself gives a meaning; the game adds its own to this namespace.
namespace Layers {
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;  // left out of the default ray mask
}  // namespace Layers

struct LayerName {
  int layer;
  std::string_view name;
};

struct LayerMask {
  int value = 0;

  // -1 for a name that is not in the table. Safe on any thread (the table is set before any starts).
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

// The game's layers: their names, and the pairs of layers that pass through each other in the matrix's
// own state (which ResetLayerCollisionMatrix goes back to). Set once at start-up, before other threads run.
void SetLayerTable(std::span<const LayerName> names, std::span<const std::pair<int, int>> ignoredPairs);

// The collision matrix. Pairs that already touch stop touching at the next step.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
// Bits of the layers that layer collides with.
int LayerCollisionMask(int layer);
// Back to the table's own matrix.
void ResetLayerCollisionMatrix();
}  // namespace Physics

}  // namespace wobble
