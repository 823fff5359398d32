/*
 * Computes an element's size and place from its parent's rectangle, walking up the parents until a
 * root canvas supplies its own size or no RectTransform is left. Nothing is cached, so a read
 * follows the current anchors at once. Positions go the other way: the anchor reference plus the
 * anchored position is written into the scene Transform, and written_ remembers that value so that
 * moves made by others can be folded back in before the next read or write.
 */
#include "platform/ui/rect_transform.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"

namespace wobble::ui {

RectTransform* EnsureRectTransform(SceneObject& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) return rt;
  return object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRectTransform() const {
  SceneObject* o = gameObject();
  SceneObject* p = o ? o->parent() : nullptr;
  return p ? p->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
  SceneObject* o = gameObject();
  return o ? o->GetComponentInParent<Canvas>() : nullptr;
}

Rect RectTransform::parentRect() const {
  if (RectTransform* p = parentRectTransform()) return p->rect();
  return {};
}

Vec2 RectTransform::anchorReference() const {
  const Rect p = parentRect();
  // The pivot picks the point between the two anchors. With a parent 200 wide and centred (x from
  // -100), anchors 0 to 1 and pivot 0.25 give -100 + 200 * 0.25 = -50.
  const Vec2 a = anchorMin + (anchorMax - anchorMin) * pivot;
  return p.min() + p.size() * a;
}

Rect RectTransform::rect() const {
  Vec2 size;
  if (auto* c = gameObject() ? gameObject()->GetComponent<Canvas>() : nullptr; c && c->isRootCanvas()) {
    size = c->canvasSize();
  } else {
    // Without a UI parent the parent size is zero, so sizeDelta alone is the size.
    size = parentRect().size() * (anchorMax - anchorMin) + sizeDelta;
  }
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// Adds whatever the Transform moved since the last write: written at x 10 and tweened to 15, the
// anchored position grows by 5. Before the first write there is nothing to compare with, so it
// does nothing.
void RectTransform::AdoptTransformMoves() const {
  if (!hasWritten_ || !gameObject()) return;
  const Vec3& local = gameObject()->transform().localPosition();
  const Vec2 now(local.x, local.y);
  if (now != written_) {
    anchoredPosition_ += now - written_;
    written_ = now;
  }
}

Vec2 RectTransform::anchoredPosition() const {
  AdoptTransformMoves();
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  // Takes in a pending outside move first; otherwise ApplyToTransform would find it afterwards and
  // add it on top of p.
  AdoptTransformMoves();
  anchoredPosition_ = p;
  ApplyToTransform();
}

void RectTransform::SetAnchorPreset(AnchorPreset preset) {
  struct Entry {
    Vec2 min, max;
    bool stretch;
  };
  // Indexed by the enum's value, so the rows must stay in the order of AnchorPreset.
  static constexpr Entry kPresets[] = {
      {{0, 1}, {0, 1}, false},       {{0.5f, 1}, {0.5f, 1}, false},       {{1, 1}, {1, 1}, false},
      {{0, 0.5f}, {0, 0.5f}, false}, {{0.5f, 0.5f}, {0.5f, 0.5f}, false}, {{1, 0.5f}, {1, 0.5f}, false},
      {{0, 0}, {0, 0}, false},       {{0.5f, 0}, {0.5f, 0}, false},       {{1, 0}, {1, 0}, false},
      {{0, 0}, {1, 1}, true},        {{0, 0.5f}, {1, 0.5f}, true},        {{0.5f, 0}, {0.5f, 1}, true},
  };
  const Entry& e = kPresets[static_cast<int>(preset)];
  // Read before the anchors change, because size() depends on them.
  const Vec2 keepSize = size();
  anchorMin = e.min;
  anchorMax = e.max;
  pivot = e.stretch ? Vec2(0.5f, 0.5f) : e.min;
  if (preset == AnchorPreset::Stretch) {
    sizeDelta = Vec2(0);
  } else if (preset == AnchorPreset::StretchHorizontal) {
    sizeDelta = Vec2(0, keepSize.y);
  } else if (preset == AnchorPreset::StretchVertical) {
    sizeDelta = Vec2(keepSize.x, 0);
  } else {
    sizeDelta = keepSize;
  }
  ApplyToTransform();
}

void RectTransform::SetSize(Vec2 s) {
  // Solves rect()'s formula for sizeDelta: a width of 300 in a parent 400 wide with anchors 0 to 1
  // gives -100.
  sizeDelta = s - parentRect().size() * (anchorMax - anchorMin);
}

// For left 10, right 30 and pivot 0.5 the size delta is -40 and the anchored x is 5 - 15 = -10. In
// a parent 400 wide that makes 360, centred at 190, so the left edge lands at 10.
void RectTransform::SetInsets(float left, float bottom, float right, float top) {
  anchorMin = Vec2(0, 0);
  anchorMax = Vec2(1, 1);
  sizeDelta = Vec2(-(left + right), -(bottom + top));
  // With the pivot at p, the pivot sits at left + (width) * p from the parent's left edge.
  AdoptTransformMoves();
  anchoredPosition_ = Vec2(left * (1 - pivot.x) - right * pivot.x, bottom * (1 - pivot.y) - top * pivot.y);
  ApplyToTransform();
}

void RectTransform::ApplyToTransform() {
  SceneObject* o = gameObject();
  if (!o) return;
  // A root canvas is placed by the screen, not by anchors.
  if (auto* c = o->GetComponent<Canvas>(); c && c->isRootCanvas()) {
    c->PlaceOnScreen();
    return;
  }
  AdoptTransformMoves();
  const Vec2 p = anchorReference() + anchoredPosition_;
  Transform& t = o->transform();
  const Vec3& local = t.localPosition();
  // Keeps z as it is, and skips the write when x and y already match.
  if (local.x != p.x || local.y != p.y) t.SetLocalPosition(Vec3(p.x, p.y, local.z));
  written_ = p;
  hasWritten_ = true;
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  const Rect r = rect();
  const Mat4 m = gameObject()->transform().localToWorldMatrix();
  const Vec2 c[4] = {
      {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec3(m * Vec4(c[i].x, c[i].y, 0, 1));
}

Rect RectTransform::worldRect() const {
  Vec3 c[4];
  GetWorldCorners(c);
  Vec2 lo(c[0]), hi(c[0]);
  for (int i = 1; i < 4; ++i) {
    lo = glm::min(lo, Vec2(c[i]));
    hi = glm::max(hi, Vec2(c[i]));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 RectTransform::WorldToLocal(Vec2 world) const {
  // The point is taken on the world plane z = 0, and the local z is dropped.
  const Vec3 p = gameObject()->transform().InverseTransformPoint(Vec3(world, 0));
  return {p.x, p.y};
}

FieldInfo RectTransform::AnchoredPositionField() {
  FieldInfo info;
  info.name = "anchoredPosition";
  info.member = nullptr;
  info.remap = nullptr;
  info.read = [](Component& c, const void*, const nlohmann::json& j, FieldReadContext&, std::string& err) {
    Vec2 v;
    if (!ReadFloats(j, &v.x, 2, err)) return false;
    auto& rt = static_cast<RectTransform&>(c);
    rt.anchoredPosition_ = v;
    // Makes the current Transform the new baseline, so an earlier difference is not added to the
    // position just loaded.
    if (rt.gameObject()) rt.written_ = Vec2(rt.gameObject()->transform().localPosition());
    return true;
  };
  return info;
}

WOBBLE_REGISTER_COMPONENT(RectTransform, WOBBLE_FIELD(anchorMin), WOBBLE_FIELD(anchorMax),
                          WOBBLE_FIELD(pivot), WOBBLE_FIELD(sizeDelta),
                          RectTransform::AnchoredPositionField());

}  // namespace wobble::ui
