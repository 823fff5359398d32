#pragma once
// The pass track screen of the main menu: the strip of boxes, the detail panel with its live previews and
// the XP display, built into the menu's canvas and opened by the side bar's pass button.
#include <string>
#include <vector>

#include "pass/pass_rules.hpp"

namespace wobble {

class MainMenuController;
class MoverRp;
class SceneObject;

// The menu's screen index of the pass track (its side button is entry 1 too).
inline constexpr int kPassTrackScreen = 1;

struct PassBox {
  RpItemType type;
  int item;  // character or trail index, or the amount
  const char* name;
};

// The boxes in strip order; a box's pass level and rpId are its place from 1.
const std::vector<PassBox>& PassTrackBoxes();

// Builds the screen under `safe` (inside the menu canvas `canvas`), puts it at the menu's screen 1 and
// hooks the pass button to it. Returns the track.
MoverRp* BuildPassTrack(MainMenuController& mc, SceneObject* canvas, SceneObject* safe);

}  // namespace wobble
