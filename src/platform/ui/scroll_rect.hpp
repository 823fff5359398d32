#pragma once
// Dragged content: ScrollRect moves its content with the pointer (horizontally, vertically or both),
// with inertia and an elastic or clamped edge. EventTrigger forwards pointer and drag events of its
// element to listeners, for game components that would rather not implement the handler interfaces.
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_event.hpp"

namespace wobble::ui {

enum class MovementType : uint8_t { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // its own rectangle when unset
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 30;     // canvas units per wheel step
  UiEvent<Vec2> onValueChanged;     // content position

  void Awake() override;
  void LateUpdate() override;

  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = Vec2(0); }
  bool dragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  // How far the content must move (in its parent's units) to sit inside the viewport's edges.
  Vec2 BoundsOffset(Vec2 delta) const;

 private:
  RectTransform* view() const;
  Vec2 PointerInContentParent(Vec2 screen) const;
  void SetContentPosition(Vec2 p);

  bool dragging_ = false;
  Vec2 pointerStart_{0};
  Vec2 contentStart_{0};
  Vec2 velocity_{0};
  Vec2 previousPosition_{0};
  bool havePrevious_ = false;
};

class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  UiEvent<PointerEventData&> onPointerDown, onPointerUp, onPointerClick;
  UiEvent<PointerEventData&> onBeginDrag, onDrag, onEndDrag;

  void OnPointerDown(PointerEventData& e) override { onPointerDown.Invoke(e); }
  void OnPointerUp(PointerEventData& e) override { onPointerUp.Invoke(e); }
  void OnPointerClick(PointerEventData& e) override { onPointerClick.Invoke(e); }
  void OnBeginDrag(PointerEventData& e) override { onBeginDrag.Invoke(e); }
  void OnDrag(PointerEventData& e) override { onDrag.Invoke(e); }
  void OnEndDrag(PointerEventData& e) override { onEndDrag.Invoke(e); }
};

}  // namespace wobble::ui
