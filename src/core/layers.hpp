#pragma once
// The game's physics layers by number; layers.cpp names them for the engine (templates and
// LayerMask::NameToLayer use the names) and says which pass through each other.
#include "platform/physics/layers.hpp"

namespace wobble::Layers {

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

}  // namespace wobble::Layers
