#pragma once
// The parts of the screen that a notch, rounded corners or the system's bars cover, in drawable pixels.
// Zero on desktops unless a preview sets them; a phone build sets them from the OS (again on rotation).
// A SafeAreaPanel stretched over its canvas keeps what it holds out of them: buttons and counters go
// inside it, backgrounds and full-screen dimmers stay outside.
#include "platform/scene/component.hpp"

namespace wobble::ui {

struct SafeInsets {
  float left = 0, bottom = 0, right = 0, top = 0;
  friend bool operator==(const SafeInsets&, const SafeInsets&) = default;
};

namespace SafeArea {
SafeInsets Insets();
// Negative or non-finite values count as 0.
void SetInsets(SafeInsets insets);
}  // namespace SafeArea

class SafeAreaPanel : public Component {
 public:
  void Awake() override;
  void LateUpdate() override;
  // Stretches the panel over its parent, inset by the safe area in the canvas's units.
  void Apply();
};

}  // namespace wobble::ui
