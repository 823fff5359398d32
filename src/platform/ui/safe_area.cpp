/*
 * Keeps one process-wide set of screen insets, cleaned when stored, and fits panels inside it.
 * Each panel reads the set again on every late update, so changed insets or canvas scale take
 * effect without notification.
 */
#include "platform/ui/safe_area.hpp"

#include <cmath>

#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"

namespace wobble::ui {
namespace {

SafeInsets& Current() {
  static SafeInsets insets;
  return insets;
}

float Sane(float v) {
  return std::isfinite(v) && v > 0 ? v : 0;
}

}  // namespace

SafeInsets SafeArea::Insets() {
  return Current();
}

void SafeArea::SetInsets(SafeInsets insets) {
  Current() = {Sane(insets.left), Sane(insets.bottom), Sane(insets.right), Sane(insets.top)};
}

void SafeAreaPanel::Awake() {
  EnsureRectTransform(*gameObject());
  Apply();
}

void SafeAreaPanel::LateUpdate() {
  Apply();
}

void SafeAreaPanel::Apply() {
  RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  const Canvas* canvas = rt ? rt->canvas() : nullptr;
  const float s = canvas ? canvas->scaleFactor() : 1;
  // Skips a zero scale, which cannot be divided by. At scale 2, 120 pixels become 60 units.
  if (!rt || s <= 0) return;
  const SafeInsets i = SafeArea::Insets();
  rt->SetInsets(i.left / s, i.bottom / s, i.right / s, i.top / s);
}

}  // namespace wobble::ui
