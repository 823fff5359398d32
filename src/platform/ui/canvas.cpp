/*
 * Scales and centres root canvases on the screen and lists them in drawing order. Enabled canvases
 * sit in one shared list, each stamped from a counter when it is enabled; RootCanvases filters and
 * sorts that list. All conversions between pixels and canvas units go through scaleFactor, which
 * takes the screen size from UiSystem and hands nested canvases their root's scale. GroupStateOf
 * is separate: it walks up from an object and combines the canvas groups it meets.
 */
#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble::ui {
namespace {

struct CanvasEntry {
  Ref<Canvas> canvas;
  uint64_t enabledAt;
};
std::vector<CanvasEntry>& Enabled() {
  static std::vector<CanvasEntry> list;
  return list;
}
uint64_t gEnableCounter = 0;

}  // namespace

// A 3840x1080 screen with a 1920x1080 reference gives logs of 1 and 0; a match of 0.5 blends them
// to 0.5, so the scale is about 1.41. Blending the plain ratios 2 and 1 would give 1.5. An empty
// screen or reference yields 1, which keeps the logs finite and the divisions by the scale valid.
float ScaleFactorFor(Vec2 screen, Vec2 reference, float match) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  const float lw = std::log2(screen.x / reference.x);
  const float lh = std::log2(screen.y / reference.y);
  return std::exp2(Math::LerpUnclamped(lw, lh, Math::Clamp01(match)));
}

float ExpandScaleFor(Vec2 screen, Vec2 reference) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // A 2400x1080 screen over 1920x1080 gives ratios 1.25 and 1; the smaller one, 1, leaves a canvas
  // 2400 units wide and 1080 high.
  return std::min(screen.x / reference.x, screen.y / reference.y);
}

void Canvas::Awake() {
  EnsureRectTransform(*gameObject());
  UiSystem::EnsureRegistered();
}

void Canvas::OnEnable() {
  auto& list = Enabled();
  // Removing the old entry before adding a new one keeps a canvas listed once, with its latest
  // enable number as the tie-breaker.
  std::erase_if(list, [this](const CanvasEntry& e) { return !e.canvas || e.canvas.get() == this; });
  list.push_back({this, ++gEnableCounter});
  PlaceOnScreen();
}

void Canvas::OnDisable() {
  std::erase_if(Enabled(), [this](const CanvasEntry& e) { return !e.canvas || e.canvas.get() == this; });
}

bool Canvas::isRootCanvas() const {
  for (SceneObject* o = gameObject() ? gameObject()->parent() : nullptr; o; o = o->parent())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

float Canvas::scaleFactor() const {
  if (!isRootCanvas()) {
    // The canvas above answers, asking further up if it is nested itself, so a nested canvas's own
    // scale settings have no effect.
    if (auto* root = gameObject()->parent()->GetComponentInParent<Canvas>()) return root->scaleFactor();
  }
  if (scaleMode == CanvasScaleMode::ConstantPixelSize)
    return constantScaleFactor > 0 ? constantScaleFactor : 1;
  if (scaleMode == CanvasScaleMode::Expand)
    return ExpandScaleFor(UiSystem::ScreenSize(), referenceResolution);
  return ScaleFactorFor(UiSystem::ScreenSize(), referenceResolution, matchWidthOrHeight);
}

Vec2 Canvas::canvasSize() const {
  return UiSystem::ScreenSize() / scaleFactor();
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
  // The origin is the screen's centre: on a 3840x2160 screen at scale 2, the pixel (3840, 2160)
  // becomes (960, 540).
  return (screen - UiSystem::ScreenSize() * 0.5f) / scaleFactor();
}

void Canvas::PlaceOnScreen() {
  if (!isRootCanvas() || !gameObject()) return;
  Transform& t = gameObject()->transform();
  const Vec2 screen = UiSystem::ScreenSize();
  const float s = scaleFactor();
  const Vec3 position(screen.x * 0.5f, screen.y * 0.5f, 0);
  // Under a parent the world position is set, so the canvas lands on the screen's centre wherever
  // the parent stands. Each value is written only when it differs, as this runs every frame.
  if (t.parent()) {
    if (t.position() != position) t.SetPosition(position);
  } else if (t.localPosition() != position) {
    t.SetLocalPosition(position);
  }
  if (t.localRotation() != Math::Identity()) t.SetLocalRotation(Math::Identity());
  if (t.localScale() != Vec3(s, s, 1)) t.SetLocalScale(Vec3(s, s, 1));
}

std::vector<Canvas*> Canvas::RootCanvases() {
  auto& list = Enabled();
  std::erase_if(list, [](const CanvasEntry& e) { return !e.canvas; });
  std::vector<std::pair<Canvas*, uint64_t>> roots;
  for (const auto& e : list)
    if (e.canvas->isActiveAndEnabled() && e.canvas->isRootCanvas())
      roots.push_back({e.canvas.get(), e.enabledAt});
  std::stable_sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) {
    if (a.first->sortOrder != b.first->sortOrder) return a.first->sortOrder < b.first->sortOrder;
    return a.second < b.second;
  });
  std::vector<Canvas*> out;
  out.reserve(roots.size());
  for (auto& r : roots) out.push_back(r.first);
  return out;
}

GroupState GroupStateOf(const SceneObject& object) {
  GroupState s;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (const auto& c : o->components()) {
      auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (!g || !g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    // Checked after the object's whole component list, so other groups on the same object still
    // count; only the ancestors are cut off. Two nested groups of alpha 0.5 give 0.25.
    if (stop) break;
  }
  return s;
}

WOBBLE_REGISTER_COMPONENT(Canvas, WOBBLE_FIELD(sortOrder), WOBBLE_FIELD(scaleMode),
                          WOBBLE_FIELD(referenceResolution), WOBBLE_FIELD(matchWidthOrHeight),
                          WOBBLE_FIELD(constantScaleFactor));
WOBBLE_REGISTER_COMPONENT(CanvasGroup, WOBBLE_FIELD(alpha), WOBBLE_FIELD(interactable),
                          WOBBLE_FIELD(blocksRaycasts), WOBBLE_FIELD(ignoreParentGroups));

}  // namespace wobble::ui
