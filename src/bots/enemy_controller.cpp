#include "bots/enemy_controller.hpp"

#include <algorithm>

#include "levels/hax_platform.hpp"
#include "levels/square_tile.hpp"
#include "levels/tip_toe_level.hpp"
#include "platform/runtime/log.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void EnemyController::GetFirstNextSquareTile() {
  TipToeLevel* level = TipToeLevel::Instance();
  if (!level) return;
  const auto& tiles = level->_AllSquareTiles;
  const int n = static_cast<int>(std::min<size_t>(tiles.size(), 10));
  auto usable = [&](int i) { return tiles[i] && !tiles[i]->_IsTriggered; };
  // The two path starts never vanish, so a usable tile is there in a sound level; a broken one must not hang.
  bool any = false;
  for (int i = 0; i < n && !any; ++i) any = usable(i);
  if (!any) {
    Log::Warning("tile round: no usable start tile among the first ten");
    return;
  }
  int i = Random::Range(0, 10);
  while (i >= n || !usable(i)) i = Random::Range(0, 10);
  _NextSquareTilePlatform = tiles[i].get();
}

// The run-up point belongs to the football steering, which the bot work brings with its ball and net fields.
void EnemyController::SetAlignPos(bool) {}

WOBBLE_REGISTER_COMPONENT(EnemyController, WOBBLE_FIELD(_MovementType), WOBBLE_FIELD(_NextPoint),
                          WOBBLE_FIELD(_MoveToEnd), WOBBLE_FIELD(IsFootBallAligned))

}  // namespace wobble
