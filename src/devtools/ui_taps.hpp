#pragma once
// Pressing on-screen buttons as a finger would: at the middle of the button, through the event system, so
// that what is hidden, covered or not interactable cannot be pressed.
#include <string_view>

namespace wobble {

class SceneObject;
namespace ui {
class Button;
}

// The visible, pressable button with this caption, if the screen shows one.
ui::Button* ShownButton(const char* caption);
// The button on this object when it is visible and pressable.
ui::Button* ShownButton(SceneObject* buttonObject);
// The visible, pressable button on the object of this name (where hidden copies share the name).
ui::Button* ShownButtonNamed(std::string_view objectName);
// A tap at the middle of the button.
void Tap(ui::Button& b);

}  // namespace wobble
