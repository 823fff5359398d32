#include "core/layers.hpp"

#include <utility>

namespace wobble {
namespace {

// Every named layer of the game. Unnamed numbers are free.
constexpr LayerName kNames[] = {
    {Layers::kDefault, "Default"},
    {1, "TransparentFX"},
    {Layers::kIgnoreRaycast, "Ignore Raycast"},
    {4, "Water"},
    {5, "UI"},
    {Layers::kBot, "Bot"},
    {Layers::kPlayer, "Player_1"},
    {Layers::kRagdoll, "Ragdoll"},
    {Layers::kGround, "Ground"},
    {Layers::kPandulum, "Pandulum"},
    {Layers::kPartyBlocks, "PartyBlocks"},
    {Layers::kObstacles, "Obstacles"},
    {Layers::kDullHit, "DullHit"},
    {Layers::kDrowned, "Drowned"},
    {Layers::kMenuCharacter, "MenuCharacter"},
};

// Pairs of layers that pass through each other. Drowned characters sink through the floors and the other
// characters; everything else collides.
constexpr std::pair<int, int> kIgnoredPairs[] = {
    {Layers::kDrowned, Layers::kGround},
    {Layers::kDrowned, Layers::kBot},
    {Layers::kDrowned, Layers::kPlayer},
    {Layers::kDrowned, Layers::kRagdoll},
};

// Before main, so templates read on worker threads find the names.
[[maybe_unused]] const bool gTable = [] {
  Physics::SetLayerTable(kNames, kIgnoredPairs);
  return true;
}();

}  // namespace
}  // namespace wobble
