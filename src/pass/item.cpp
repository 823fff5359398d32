/*
 * Start caches the direct children and the screen rectangle in pixels; LateUpdate then tests the
 * element's position against it and toggles the objects when the result flips.
 */
#include "pass/item.hpp"

#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/transform.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble {

void Item::Start() {
  Childrens.clear();
  for (size_t i = 0; i < transform().childCount(); ++i)
    Childrens.emplace_back(transform().GetChild(i)->gameObject());
  const ui::UiSurface s = ui::UiSystem::Surface();
  _ScreenRect = {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  if (!_RectTrans) _RectTrans = GetComponent<ui::RectTransform>();
}

void Item::LateUpdate() {
  if (!_RectTrans) return;
  const Vec3 at = _RectTrans->transform().position();
  const bool inside = _ScreenRect.Contains({at.x, at.y});
  // isOn holds the last applied state, so an element that starts off the screen with isOn true
  // hides its children on the first pass.
  if (isOn == inside) return;
  isOn = inside;
  for (const Ref<SceneObject>& c : Childrens)
    if (c) c->SetActive(inside);
  if (extraChild) extraChild->SetActive(inside);
}

WOBBLE_REGISTER_COMPONENT(Item, WOBBLE_FIELD(isOn))

}  // namespace wobble
