#pragma once
// Pressable widgets: Selectable (interactable, press feedback by tint and scale), Button (click
// listeners) and Slider (a 0..1 value, or any range, set by pressing and dragging along it).
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/ui_event.hpp"

namespace wobble::ui {

class Graphic;
class RectTransform;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // tinted; the graphic on the same object when unset
  bool tintOnPress = true;
  bool scaleOnPress = true;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.82f, 0.82f, 0.82f, 1};
  Color disabledColor{0.75f, 0.75f, 0.75f, 0.55f};
  float pressedScale = 0.92f;
  float fadeDuration = 0.08f;  // seconds of unscaled time
  // Keyboard and controller focus (see navigation.hpp): whether the focus may land here, whether it lands
  // here first, and how the focused element looks.
  bool navigable = true;
  bool focusFirst = false;
  Color focusedColor{1, 0.95f, 0.72f,
                     1};       // a warm light: white cards turn cream, coloured buttons keep theirs
  float focusedScale = 1.08f;  // the middle of a slow pulse, so the eye finds it
  float focusPulse = 0.03f;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Its own flag and every canvas group above it.
  bool IsInteractable() const;
  // Held down with the pointer still over it.
  bool isPressed() const { return down_ && inside_ && IsInteractable(); }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 protected:
  // Jumps to the look of the current state (no fade).
  void SnapVisuals();

 private:
  Color TargetTint() const;
  float TargetScale() const;

  bool down_ = false;
  bool inside_ = false;
  float scale_ = 1;  // the press factor applied over the resting scale
  Vec3 restScale_{1};
  Color tint_{1, 1, 1, 1};
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  UiEvent<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // As if tapped (only when interactable).
  void Click();
};

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  Ref<RectTransform> fillRect;    // stretched from the start to the value
  Ref<RectTransform> handleRect;  // placed at the value; its parent is the area a press maps onto
  SliderDirection direction = SliderDirection::LeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnEnable() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;

  // Anchors the fill and the handle at the value.
  void UpdateVisuals();

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void UpdateDrag(const PointerEventData& e);
  float value_ = 0;
};

}  // namespace wobble::ui
