/*
 * Moves a content rectangle inside a viewport as the user drags or turns the wheel, and lets it
 * glide or spring back afterwards. The handlers and LateUpdate each work out a wanted anchored
 * position, ask BoundsOffset how far that would be out of bounds, and hand the corrected position
 * to SetContentPosition, which applies it and tells the listeners. During a drag LateUpdate
 * measures velocity_ from the content's movement, and after the release the same velocity_ feeds
 * the glide.
 */
#include "platform/ui/scroll_rect.hpp"

#include <cmath>

#include "platform/runtime/time.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/ui_fields.hpp"

namespace wobble::ui {
namespace {

// Pulling past the edge gives less and less.
float RubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  // With a view of 100 and a pull of 100 this gives (1 - 1 / 1.55) * 100, about 35. The result
  // nears viewSize as the pull grows and keeps the sign of overStretch.
  return (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize *
         (overStretch < 0 ? -1.0f : 1.0f);
}

}  // namespace

void ScrollRect::Awake() {
  EnsureRectTransform(*gameObject());
}

RectTransform* ScrollRect::view() const {
  if (viewport) return viewport.get();
  return gameObject()->GetComponent<RectTransform>();
}

// Drag distances are taken in the parent's space because they are added to the content's anchored
// position. Without a parent the screen point is used unchanged.
Vec2 ScrollRect::PointerInContentParent(Vec2 screen) const {
  RectTransform* parent = content ? content->parentRectTransform() : nullptr;
  if (!parent) return screen;
  return parent->WorldToLocal(screen);
}

// delta is a move not yet made, so callers can test a position before applying it. With a view of
// 0..100 and content of 0..300, a delta of 20 puts the content's low edge at 20 and the offset is
// -20.
Vec2 ScrollRect::BoundsOffset(Vec2 delta) const {
  Vec2 offset(0);
  RectTransform* c = content.get();
  RectTransform* v = view();
  if (!c || !v || movementType == MovementType::Unrestricted) return offset;
  // Both rectangles in the viewport's space.
  Vec3 corners[4];
  c->GetWorldCorners(corners);
  // The extremes start inverted so that the first corner replaces both.
  Vec2 cmin(1e30f), cmax(-1e30f);
  for (const Vec3& p : corners) {
    const Vec2 l = v->WorldToLocal(Vec2(p));
    cmin = glm::min(cmin, l);
    cmax = glm::max(cmax, l);
  }
  const Rect vr = v->rect();
  const Vec2 vmin = vr.min(), vmax = vr.max();
  // Content smaller than the view is held where its pivot says.
  for (int axis = 0; axis < 2; ++axis) {
    const float size = cmax[axis] - cmin[axis], viewSize = vmax[axis] - vmin[axis];
    // Padding the box to the view's size makes the edge tests below hold small content in place.
    // Content of 40 in a view of 100 with pivot 1 grows by 60 on the low side, so it rests against
    // the high edge.
    if (size < viewSize) {
      const float grow = viewSize - size;
      cmin[axis] -= grow * c->pivot[axis];
      cmax[axis] += grow * (1 - c->pivot[axis]);
    }
  }
  cmin += delta;
  cmax += delta;
  for (int axis = 0; axis < 2; ++axis) {
    if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
    // The small tolerance keeps rounding noise from counting as out of bounds, which would keep
    // the spring in LateUpdate busy.
    if (cmin[axis] > vmin[axis] + 0.001f) {
      offset[axis] = vmin[axis] - cmin[axis];
    } else if (cmax[axis] < vmax[axis] - 0.001f) {
      offset[axis] = vmax[axis] - cmax[axis];
    }
  }
  return offset;
}

// A locked axis keeps its present coordinate. An unchanged position returns early, so listeners
// hear about real moves and not about each frame.
void ScrollRect::SetContentPosition(Vec2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  const Vec2 now = c->anchoredPosition();
  if (!horizontal) p.x = now.x;
  if (!vertical) p.y = now.y;
  if (p == now) return;
  c->SetAnchoredPosition(p);
  onValueChanged.Invoke(p);
}

// Drops any remaining glide before a drag starts.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
  velocity_ = Vec2(0);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content || !isActiveAndEnabled()) return;
  dragging_ = true;
  // OnDrag adds the whole pointer travel since this moment to contentStart_, so rounding does not
  // build up and the content returns when the pointer does.
  pointerStart_ = PointerInContentParent(e.position);
  contentStart_ = content->anchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vec2 position = contentStart_ + (PointerInContentParent(e.position) - pointerStart_);
  const Vec2 now = content->anchoredPosition();
  // BoundsOffset measures from where the content is now, so it gets the difference and not the
  // target.
  const Vec2 offset = BoundsOffset(position - now);
  position += offset;
  // The position now sits exactly at the edge, and the damped part of the pull is given back. A
  // pull of 100 in a view of 100 has offset -100 and ends about 35 past the edge.
  if (movementType == MovementType::Elastic) {
    const Rect vr = view()->rect();
    if (offset.x != 0) position.x -= RubberDelta(offset.x, vr.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, vr.height);
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!content) return;
  Vec2 d = e.scrollDelta;
  d.y = -d.y;  // the wheel turned up brings earlier content down into view
  // With one free axis the stronger wheel direction drives it, so a sideways wheel still scrolls a
  // vertical list.
  if (vertical && !horizontal) {
    if (std::abs(d.x) > std::abs(d.y)) d.y = d.x;
    d.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::abs(d.y) > std::abs(d.x)) d.x = d.y;
    d.y = 0;
  }
  Vec2 position = content->anchoredPosition() + d * scrollSensitivity;
  // Elastic content may overshoot here, and LateUpdate springs it back.
  if (movementType == MovementType::Clamped) position += BoundsOffset(position - content->anchoredPosition());
  SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  const float dt = Time::unscaledDeltaTime();
  Vec2 position = c->anchoredPosition();
  const Vec2 offset = BoundsOffset(Vec2(0));
  if (!dragging_ && dt > 0 && (offset != Vec2(0) || velocity_ != Vec2(0))) {
    for (int axis = 0; axis < 2; ++axis) {
      // An axis out of bounds springs back even when inertia is off.
      if (movementType == MovementType::Elastic && offset[axis] != 0) {
        float v = velocity_[axis];
        position[axis] = Math::SmoothDamp(position[axis], position[axis] + offset[axis], v, elasticity, dt);
        if (std::abs(v) < 1) v = 0;
        velocity_[axis] = v;
      } else if (inertia) {
        // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a speed of
        // 1000 falls to 135 after one second however many frames that took. Speeds below 1 are cut
        // to zero so the glide ends.
        velocity_[axis] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
        position[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0;
      }
    }
    if (movementType == MovementType::Clamped) position += BoundsOffset(position - c->anchoredPosition());
    SetContentPosition(position);
  }
  if (dragging_ && inertia && dt > 0 && havePrevious_) {
    const Vec2 v = (c->anchoredPosition() - previousPosition_) / dt;
    // Blending evens out jumpy pointer samples. A frame of 0.02 s takes 20% of the new speed, and
    // frames of 0.1 s or longer take all of it.
    velocity_ = glm::mix(velocity_, v, std::min(1.0f, dt * 10));
  }
  // Stored outside drags as well, so the first frame of a drag compares with a recent position.
  previousPosition_ = c->anchoredPosition();
  havePrevious_ = true;
}

WOBBLE_REGISTER_COMPONENT(ScrollRect, WOBBLE_FIELD(content), WOBBLE_FIELD(viewport), WOBBLE_FIELD(horizontal),
                          WOBBLE_FIELD(vertical), WOBBLE_FIELD(movementType), WOBBLE_FIELD(elasticity),
                          WOBBLE_FIELD(inertia), WOBBLE_FIELD(decelerationRate),
                          WOBBLE_FIELD(scrollSensitivity));
// No fields: registered by name only.
[[maybe_unused]] const bool kRegisteredEventTrigger =
    (ComponentTypes::Register<EventTrigger>("EventTrigger"), true);

}  // namespace wobble::ui
