#include "levels/tip_toe_level.hpp"

#include "levels/finish_rule.hpp"
#include "levels/square_tile.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void TipToeLevel::Update() {
  if (FinalLine) RunPlayerFinishRule(*FinalLine);
}

WOBBLE_REGISTER_COMPONENT(TipToeLevel, WOBBLE_FIELD(FinalLine), WOBBLE_FIELD(_AllSquareTiles))

}  // namespace wobble
