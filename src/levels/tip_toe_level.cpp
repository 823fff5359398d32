/*
 * Marks two random walks through linked tiles soon after the scene starts, and applies the player
 * finish rule each frame while a finish line is set. Both walks share the tiles' path marks and
 * neighbour lists, so the second, started 0.1 s later, works on what the first left behind.
 */
#include "levels/tip_toe_level.hpp"

#include <algorithm>
#include <string>

#include "levels/finish_rule.hpp"
#include "levels/square_tile.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

namespace {
void Unlink(SquareTile& from, SquareTile* tile) {
  auto& list = from.NeighbouringTiles;
  list.erase(
      std::remove_if(list.begin(), list.end(), [tile](const Ref<SquareTile>& t) { return t.get() == tile; }),
      list.end());
}
}  // namespace

void TipToeLevel::Start() {
  Invoke(&TipToeLevel::BuildPath1, 0.1f);
  Invoke(&TipToeLevel::BuildPath2, 0.2f);
}

void TipToeLevel::Update() {
  if (FinalLine) RunPlayerFinishRule(*FinalLine);
}

void TipToeLevel::BuildPath1() {
  BuildPathFrom(0, 4);
}

void TipToeLevel::BuildPath2() {
  BuildPathFrom(5, 9);
}

void TipToeLevel::BuildPathFrom(int first, int last) {
  // The bots' first-tile search draws among the first ten, so fewer cannot make a round.
  if (_AllSquareTiles.size() < 10) {
    Logger::Info("tile level \"" + gameObject()->name() + "\" lists " +
                 std::to_string(_AllSquareTiles.size()) + " tiles, fewer than the ten the paths start from");
    return;
  }
  SquareTile* start = _AllSquareTiles[Random::Range(first, last + 1)].get();
  if (!start) return;
  start->_IsInPath = true;
  SetNextTileInPath(start);
}

void TipToeLevel::SetNextTileInPath(SquareTile* tile) {
  // Each pass removes at least one link, so the loop ends. With neighbours B and C, where B is
  // already marked, B is dropped and C is drawn on the next pass.
  while (tile && !tile->NeighbouringTiles.empty()) {
    auto& list = tile->NeighbouringTiles;
    SquareTile* next = list[Random::Range(0, static_cast<int>(list.size()))].get();
    if (!next) return;
    if (next->_IsInPath) {
      Unlink(*tile, next);
      continue;
    }
    next->_IsInPath = true;
    Unlink(*tile, next);
    // The link back goes too, so no later draw from next can return here.
    Unlink(*next, tile);
    tile = next;
  }
}

WOBBLE_REGISTER_COMPONENT(TipToeLevel, WOBBLE_FIELD(FinalLine), WOBBLE_FIELD(_AllSquareTiles))

}  // namespace wobble
