#pragma once
// The developer's way into the results scene with a prepared run (--results CASE): the process services, a
// roster of twenty with the player placed, the mode and the results a round would have left. CASE is one of
//   normal-win        normal round won, the player 2nd (the wheel follows)
//   normal-7th        normal round lost at position 7 (Won summary, stand 4, Retry)
//   normal-loss       normal round lost at position 14 (Lose summary, stand 3)
//   tournament-final  tournament with every section won, the player 1st of the final five
//   tournament-out    tournament whose final was lost, the player 4th
// with "+spin" added, the wheel is spun as soon as it shows; with "+decline" too, the prize is declined.
#include <string_view>

namespace wobble {

// False (and nothing prepared) for an unknown case. Call before loading "_Result".
bool PrepareResultPreview(std::string_view kind);

}  // namespace wobble
