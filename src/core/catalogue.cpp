/*
 * Holds the fixed table that gives each kind of round its key index, template, rule and names, and
 * finds rows in it by kind or by key index. Both lookups return rows of one static table, so their
 * pointers and references stay valid for the whole run.
 */
#include "core/catalogue.hpp"

namespace wobble::Catalogue {

const std::array<CatalogueEntry, kMovementTypeCount>& Entries() {
  using M = MovementType;
  using R = RoundRule;
  // Row order must follow the MovementType values, because Of uses the value as a subscript; a row
  // out of place would silently answer for another kind.
  static constexpr std::array<CatalogueEntry, kMovementTypeCount> kEntries = {{
      {M::HaxMovement, 6, "Hexa-Level", R::Elimination, "HEXA-A-TILES", "Hexa-A-TilesLevel"},
      {M::JumpClub, 2, "JumpClub-Level", R::Elimination, "JUMP LUMP", "JumpLumpLevel"},
      {M::DoorDash, 0, "DoorDash-Level", R::Qualification, "DOOR RUSH", "DoorRushLevel"},
      {M::FootBall, 7, "Fall_Ball", R::Team, "SOCCER PARTY", "SoccerPartyLevel"},
      {M::TicToe, 3, "Tip_ToeLevel", R::Qualification, "HOSTILE TILES", "HostileTilesLevel"},
      {M::BlockParty, 1, "Block_Party", R::Elimination, "BAR PARTY", "BarPartyLevel"},
      {M::FruitsChute, 4, "Fruit_Chute", R::Qualification, "FRUIT HILL", "FruitHillLevel"},
      {M::FallMountain, 5, "FallMountain", R::Qualification, "SUMMIT CLIMB", "SummitClimbLevel"},
      {M::JumpShowDown, 8, "JumpShowdown", R::Elimination, "Jump Crisis", "JumpCrisisLevel"},
      {M::RollOut, 9, "RollOut", R::Elimination, "Roll Away", "RollAwayLevel"},
      {M::GateCrash, 10, "Gate_Crash", R::Qualification, "Gate Crash", "DoorSmashLevel"},
      {M::HitParade, 11, "Hit_Parade", R::Qualification, "Strike March", "StrikeMarchLevel"},
      {M::TheWhirlygig, 12, "The_Whirlygig", R::Qualification, "Pinwheel Party", "PinwheelPartyLevel"},
      {M::SeeSaw, 13, "SeeSaw", R::Qualification, "Teeter Totter", "TeeterTotterLevel"},
      {M::DizzyHeights, 14, "DizzyHeights", R::Qualification, "Wobbly Turf", "WobblyTurfLevel"},
      {M::SlimbClimb, 15, "SlimbClimb", R::Qualification, "Zigzag Party", "ZigzagPartyLevel"},
  }};
  return kEntries;
}

const CatalogueEntry& Of(MovementType type) {
  // A level's type field may hold any number, so a value such as 16 or -1 gets the DoorDash row
  // instead of reading past the table.
  const int i = static_cast<int>(type);
  return Entries()[i >= 0 && i < kMovementTypeCount ? i : static_cast<int>(MovementType::DoorDash)];
}

const CatalogueEntry* ByKeyIndex(int keyIndex) {
  // Key order differs from row order, hence the search: key 0 is DoorDash, which sits in row 2.
  for (const auto& e : Entries())
    if (e.keyIndex == keyIndex) return &e;
  return nullptr;
}

}  // namespace wobble::Catalogue
