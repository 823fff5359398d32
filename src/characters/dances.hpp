#pragma once
// Procedural dances of the menu, shop and podium characters, and the hero model's show moves, over the
// humanoid rig of the characters' body parts.
//
// Dance numbers as the shop and podium use them: 0 idle, 1 the tutorial's reward dance, 2..17 the podium and
// shop dances, -10 the losing gesture. Their states are "Idle", "Dance1" .. "Dance17" and "Lose".
//
// The rig: parts named as in characters/body_parts.hpp, found anywhere below the animator (or the animator's
// object itself for "Root"). At rest the character faces +z with the arms hanging at its sides and the legs
// straight; each part's origin is its joint and its axes follow the character's (x right, y up, z forward).
// The dances turn parts away from the pose they had when the animator first moved them, so any rest pose
// works.
//
// Both controllers are registered by name (AnimatorControllers) at start-up.
#include <string>
#include <vector>

#include "platform/anim/anim_clip.hpp"

namespace wobble::Dances {

inline constexpr int kIdle = 0;
inline constexpr int kTutorialReward = 1;
inline constexpr int kFirstPodiumDance = 2;
inline constexpr int kLastDance = 17;
inline constexpr int kLosingGesture = -10;
inline constexpr int kHeroMoves = 6;

// "Idle", "Dance1".."Dance17", "Lose"; "" for a number without a dance.
std::string StateName(int danceNumber);
// -10, then 0..17.
std::vector<int> Numbers();
ClipRef Clip(int danceNumber);  // null for a number without a dance

// "Dances": one layer whose state follows the int parameter "DanceNumber" (fading 0.25 s).
ControllerRef Controller();
// "HeroShow": the parameter "HeroIndex" 0..5 plays one move ("Hero0".."Hero5") once; -1 and the end of a
// move go back to "HeroIdle".
ControllerRef HeroController();

}  // namespace wobble::Dances
