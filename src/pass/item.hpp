#pragma once
// A visibility switch for a screen element: while its rectangle's position lies off the screen, its
// children (and an optional extra object) are hidden, so that they cost nothing to draw.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/ui/rect_transform.hpp"

namespace wobble {

class Item : public Component {
 public:
  std::vector<Ref<SceneObject>> Childrens;  // collected when it starts
  Ref<SceneObject> extraChild;
  bool isOn = true;
  ui::Rect _ScreenRect;  // 0, 0, screen width, screen height in pixels, taken when it starts
  Ref<ui::RectTransform> _RectTrans;

  void Start() override;
  void LateUpdate() override;
};

}  // namespace wobble
