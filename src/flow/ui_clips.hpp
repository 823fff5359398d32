#pragma once
// Animator controllers of the UI: the transition overlay and panel pop-ins. They play on unscaled time, so
// they run through pauses. Both are registered by name (AnimatorControllers) at start-up.
//
// "TransitionOverlay" (layer 0), over an overlay object with the children "Cover" (the full-screen panel)
// and "GatheringPanel" (the player-count panel), and two floats the overlay binds to their canvas groups'
// alpha (Animator::BindFloat): "CoverAlpha" and "GatheringAlpha". States, none playing at first:
//   "SceneTransition"    cover the screen: CoverAlpha 0 -> 1, Cover scale 1.25 -> 1 (0.5 s, then holds);
//   "SceneInTransition"  uncover it: CoverAlpha 1 -> 0, Cover scale 1 -> 1.25 (0.5 s);
//   "TransitionEntry"    show the gathering panel: GatheringAlpha 0 -> 1, its scale popping 0.6 -> 1 (0.6 s);
//   "TransitionExit"     hide it: GatheringAlpha 1 -> 0, scale 1 -> 0.9 (0.4 s).
//
// "PopIn" over the panel's own object: "PopIn" (scale 0.3 -> 1.08 -> 1 and the float "Alpha" 0 -> 1 over
// 0.35 s) plays each time the animator is enabled; "PopOut" reverses it in 0.2 s.
#include "platform/anim/anim_clip.hpp"

namespace wobble::UiClips {

ControllerRef TransitionOverlayController();
ControllerRef PopInController();

}  // namespace wobble::UiClips
