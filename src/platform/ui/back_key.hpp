#pragma once
// "Back": Esc on desktops, the Back key on phones. Each press goes to one place:
//   1. while a text field is being edited, the field (it cancels the edit);
//   2. else the topmost open BackPanel: the one on the highest canvas sort order, then the one shown last;
//   3. else, when no panel is open, the handlers scenes added, newest first, until one takes the press.
//
// Joining: a panel gets a BackPanel (Back then closes it, or runs onBack instead; a panel that must be
// answered with its own buttons blocks the press). A scene with something to do when no panel is open
// (the round pauses) adds a handler owned by one of its components; it goes with that component.
#include <functional>

#include "platform/scene/component.hpp"

namespace wobble::ui {

class BackPanel : public Component {
 public:
  // Back does nothing while this panel is up, and nothing below it hears the press.
  bool blocksBack = false;
  // Runs instead of closing the panel (deactivating its object).
  std::function<void()> onBack;

  void OnEnable() override;
  void OnDisable() override;

  // Closes the panel or runs onBack, unless it blocks.
  void Back();
  // The sort order of the root canvas the panel is drawn on (0 on none).
  int canvasOrder() const;
};

namespace BackKey {

// The handler returns true when it took the press. Kept while the owner lives.
int AddHandler(Component* owner, std::function<bool()> handler);
void RemoveHandler(int id);

// One press, routed as the key's is; true when a panel or a handler took it (false while a text field is
// edited: the key's press is the field's then).
bool Press();

}  // namespace BackKey
}  // namespace wobble::ui
