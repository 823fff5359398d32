#pragma once
// The kinds of round and the level catalogue that ties each kind to its key index, template, rule and names.
#include <array>
#include <optional>
#include <string_view>

namespace wobble {

// The kind of a round; also selects the bot steering.
enum class MovementType : int {
  HaxMovement = 0,
  JumpClub = 1,
  DoorDash = 2,
  FootBall = 3,
  TicToe = 4,
  BlockParty = 5,
  FruitsChute = 6,
  FallMountain = 7,
  JumpShowDown = 8,
  RollOut = 9,
  GateCrash = 10,
  HitParade = 11,
  TheWhirlygig = 12,
  SeeSaw = 13,
  DizzyHeights = 14,
  SlimbClimb = 15,
};

inline constexpr int kMovementTypeCount = 16;

enum class RoundRule { Qualification, Elimination, Team };

struct CatalogueEntry {
  MovementType type;
  int keyIndex;
  std::string_view templateKey;
  RoundRule rule;
  std::string_view displayName;
  std::string_view analyticsName;
};

namespace Catalogue {

inline constexpr std::string_view kSpecialDisplayName = "Special Hex-a-tiles";
inline constexpr std::string_view kSpecialAnalyticsName = "SpecialHexaLevel";

// Indexed by the MovementType value.
const std::array<CatalogueEntry, kMovementTypeCount>& Entries();
const CatalogueEntry& Of(MovementType type);
// The entry whose key index is k (0..15); none for -1 or anything else.
const CatalogueEntry* ByKeyIndex(int keyIndex);
inline RoundRule RuleOf(MovementType type) {
  return Of(type).rule;
}

}  // namespace Catalogue
}  // namespace wobble
