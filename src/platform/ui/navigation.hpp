#pragma once
// Keyboard and game-controller focus over the UI: arrows or the d-pad (and the left stick) move the focus
// to the nearest pressable element in that direction, Tab and Shift+Tab step through them in reading
// order, Enter, Space or the controller's A press the focused one, the controller's B is Back (Esc is Back
// already). The focus lives only among elements a tap could reach now (interactable, shown, not covered by
// a panel), so an open panel keeps it to itself. A pointer press hides it again. Elements that answer the
// game's own keys (the round's pause button) opt out with Selectable::navigable.
#include <vector>

namespace wobble {
class SceneObject;
}

namespace wobble::ui {

class Selectable;

enum class NavMove { Up, Down, Left, Right, Next, Previous };

namespace Navigation {

// Moves the focus (or, with none, puts it on the scene's first element); true when it is on something.
bool Move(NavMove move);
// Presses the focused element (a button clicks, a text field starts editing). With nothing focused the
// first press only shows the focus. True when something was pressed.
bool Submit();
// The focused element, or null; shown only after a key or controller press.
Selectable* Focused();
bool Shows(const SceneObject* object);
// What the focus can reach now, in reading order (top row first, left to right).
std::vector<Selectable*> Candidates();

void Clear();
// Subscribes to the SDL event pump once.
void EnsureListening();

}  // namespace Navigation
}  // namespace wobble::ui
