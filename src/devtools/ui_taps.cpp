/*
 * Finds a button that can be pressed right now, by caption, by object or by object name, and taps
 * it with injected pointer events. The lookups return null when nothing fits while Tap takes a
 * reference, so a caller tests the result first.
 */
#include "devtools/ui_taps.hpp"

#include "platform/scene/objects.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"

namespace wobble {

ui::Button* ShownButton(const char* caption) {
  for (ui::Button* b : FindObjectsOfType<ui::Button>()) {
    if (!b->gameObject()->activeInHierarchy() || !b->interactable) continue;
    auto* label = b->gameObject()->GetComponentInChildren<ui::Label>();
    if (label && label->text == caption) return b;
  }
  return nullptr;
}

ui::Button* ShownButton(SceneObject* buttonObject) {
  if (!buttonObject || !buttonObject->activeInHierarchy()) return nullptr;
  auto* b = buttonObject->GetComponent<ui::Button>();
  return b && b->interactable ? b : nullptr;
}

ui::Button* ShownButtonNamed(std::string_view objectName) {
  for (ui::Button* b : FindObjectsOfType<ui::Button>())
    if (b->gameObject()->name() == objectName && b->gameObject()->activeInHierarchy() && b->interactable)
      return b;
  return nullptr;
}

void Tap(ui::Button& b) {
  auto* rt = b.GetComponent<ui::RectTransform>();
  if (!rt) return;
  const Vec2 at = rt->worldRect().center();
  // Down and Up land on the same point, so the pair is a press without a drag; the event system
  // decides what receives it, not b.
  ui::EventSystem::InjectPointer(ui::PointerAction::Down, at);
  ui::EventSystem::InjectPointer(ui::PointerAction::Up, at);
}

}  // namespace wobble
