#pragma once
// The rectangle of a UI element, laid out inside its parent's rectangle by anchors, pivot, anchored
// position and size delta. Canvas space is y up, in reference units; on an overlay canvas the scene
// Transform of every element ends up in screen pixels (origin bottom-left), so world positions, tweens of
// the Transform and hit tests all agree with what is drawn.
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {
struct FieldInfo;
}

namespace wobble::ui {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Common anchor set-ups.
enum class AnchorPreset {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight,
  Stretch,            // all four edges follow the parent
  StretchHorizontal,  // left and right edges follow, vertically centred
  StretchVertical,    // top and bottom edges follow, horizontally centred
};

class RectTransform : public Component {
 public:
  RectTransform() = default;
  RectTransform(const RectTransform&) = default;

  // Fields (as in templates).
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  // The anchored position follows moves of the Transform made by others (tweens, game code).
  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Sets anchors and pivot together (the pivot on the same side as the anchors) and, for the stretching
  // presets, a zero size delta.
  void SetAnchorPreset(AnchorPreset preset);
  // Anchors and pivot stay; the size delta changes so the size is as asked.
  void SetSize(Vec2 size);
  // Stretch to the parent, inset by left, bottom, right, top.
  void SetInsets(float left, float bottom, float right, float top);

  // The rectangle in this element's own space (its pivot at the origin).
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // The parent's rectangle in the parent's own space (empty for an element without a UI parent).
  Rect parentRect() const;
  // Where the anchors put the pivot, in the parent's space, before the anchored position.
  Vec2 anchorReference() const;

  // The rectangle's corners in world space (screen pixels on an overlay canvas): bottom-left, top-left,
  // top-right, bottom-right.
  void GetWorldCorners(Vec3 out[4]) const;
  // The screen-axis-aligned bounds of the world corners.
  Rect worldRect() const;
  // A world point (screen pixel) in this element's local space.
  Vec2 WorldToLocal(Vec2 world) const;

  // The nearest canvas above this element (itself included), or null.
  Canvas* canvas() const;
  RectTransform* parentRectTransform() const;

  // Writes the computed local position into the Transform (done by the layout pass each frame; call it
  // after changing anchors to see the new world position at once).
  void ApplyToTransform();

  // The template field "anchoredPosition" (it is stored behind the accessors above).
  static FieldInfo AnchoredPositionField();

 private:
  friend class Canvas;
  void AdoptTransformMoves() const;

  mutable Vec2 anchoredPosition_{0, 0};
  mutable Vec2 written_{0, 0};  // the local x, y this component last wrote into the Transform
  mutable bool hasWritten_ = false;
};

// Adds a RectTransform to the object if it has none; UI components call this when they wake.
RectTransform* EnsureRectTransform(SceneObject& object);

}  // namespace wobble::ui
