/*
 * Gives widgets their press, hover and focus look, and builds a button and a slider on top of it.
 * Pointer handlers set just two flags; Update turns these, the interactable state and the
 * navigation focus into a target tint and scale and eases towards them. Button turns a click into
 * an event if the widget may be used. Slider maps a pointer position to a 0..1 fraction, then to a
 * clamped value, and moves the anchors of its fill and handle to match before it notifies
 * listeners.
 */
#include "platform/ui/selectable.hpp"

#include <cmath>

#include "platform/runtime/time.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/navigation.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_fields.hpp"

namespace wobble::ui {
namespace {

float Approach(float current, float target, float dt, float duration) {
  if (duration <= 0) return target;
  // Eased: most of the way in the fade duration, settling exactly on the target.
  const float k = 1.0f - std::exp(-dt * 4.0f / duration);
  float v = current + (target - current) * k;
  // Landing exactly on the target matters because Update compares scale_ with it for equality.
  if (std::abs(v - target) < 1e-3f) v = target;
  return v;
}

}  // namespace

// ---- Selectable

void Selectable::Awake() {
  EnsureRectTransform(*gameObject());
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  SnapVisuals();
}

// Restores the resting look in one step instead of fading. restScale_ is meaningful once the scale
// has left 1, hence the test before it is written back.
void Selectable::OnDisable() {
  down_ = inside_ = false;
  if (scale_ != 1) {
    gameObject()->transform().SetLocalScale(restScale_);
    scale_ = 1;
  }
  tint_ = normalColor;
  if (Graphic* g = targetGraphic.get(); g && tintOnPress) g->SetTint(tint_);
}

bool Selectable::IsInteractable() const {
  return interactable && GroupStateOf(*gameObject()).interactable;
}

// The order sets the priority: disabled hides everything else, a press beats focus, and focus
// beats hover.
Color Selectable::TargetTint() const {
  if (!IsInteractable()) return disabledColor;
  if (isPressed()) return pressedColor;
  if (Navigation::Shows(gameObject())) return focusedColor;
  if (inside_ && !down_) return highlightedColor;
  return normalColor;
}

// A press beats the focus pulse. With the default values the pulse swings between 1.05 and 1.11,
// and it runs even when scaleOnPress is off.
float Selectable::TargetScale() const {
  if (scaleOnPress && isPressed()) return pressedScale;
  if (Navigation::Shows(gameObject()) && IsInteractable())
    return focusedScale + focusPulse * static_cast<float>(std::sin(Time::unscaledTimeAsDouble() * 5.0));
  return 1.0f;
}

void Selectable::SnapVisuals() {
  tint_ = TargetTint();
  if (Graphic* g = targetGraphic.get(); g && tintOnPress) g->SetTint(tint_);
}

void Selectable::Update() {
  const float dt = Time::unscaledDeltaTime();
  if (tintOnPress) {
    const Color target = TargetTint();
    tint_ = {Approach(tint_.r, target.r, dt, fadeDuration), Approach(tint_.g, target.g, dt, fadeDuration),
             Approach(tint_.b, target.b, dt, fadeDuration), Approach(tint_.a, target.a, dt, fadeDuration)};
    if (Graphic* g = targetGraphic.get()) g->SetTint(tint_);
  }
  const float target = TargetScale();
  // At rest the transform is left alone, so other code may scale the object in the meantime.
  if (scale_ == target) return;
  Transform& t = gameObject()->transform();
  if (scale_ == 1) restScale_ = t.localScale();  // leaving rest: whatever scale others gave it
  scale_ = Approach(scale_, target, dt, fadeDuration);
  // The factor multiplies the resting scale: (2, 2, 1) pressed at 0.92 becomes (1.84, 1.84, 1).
  t.SetLocalScale(restScale_ * Vec3(scale_, scale_, 1));
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  down_ = true;
  // isPressed needs both flags, so a press counts as being over the widget even if no enter event
  // came first.
  inside_ = true;
}

// Has no interactable test, so a widget switched off in mid-press does not stay down.
void Selectable::OnPointerUp(PointerEventData&) {
  down_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) {
  inside_ = true;
}

// down_ is kept, so coming back with the pointer still held shows the pressed look again.
void Selectable::OnPointerExit(PointerEventData&) {
  inside_ = false;
}

// ---- Button

void Button::OnPointerClick(PointerEventData&) {
  Click();
}

void Button::Click() {
  // Checked here because code can call Click directly, without a pointer event.
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

// ---- Slider

float Slider::Clamp(float v) const {
  // Sorting the ends lets minValue be larger than maxValue. NaN and infinity become the lower end.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::isfinite(v) ? Math::Clamp(v, lo, hi) : lo;
  return wholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  v = Clamp(v);
  // The visuals are refreshed even for an equal value, since the range or direction may have
  // changed, but no event is sent.
  if (v == value_) {
    UpdateVisuals();
    return;
  }
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) {
  Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

// Equal ends would divide by zero. A reversed range works too: from 10 to 0, the value 7.5 gives
// -2.5 / -10 = 0.25.
float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return Math::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) {
  SetValue(Math::LerpUnclamped(minValue, maxValue, Math::Clamp01(t)));
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Brings the value into the range as it stands now, without an event.
  value_ = Clamp(value_);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const bool horizontal =
      direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = horizontal ? 0 : 1;
  if (RectTransform* fill = fillRect.get()) {
    Vec2 min(0), max(1);
    // At t = 0.25 a reversed fill covers 0.75..1 and a normal one 0..0.25. Across the axis it
    // keeps the full size.
    if (reversed) {
      min[axis] = 1 - t;
    } else {
      max[axis] = t;
    }
    fill->SetAnchors(min, max);
    fill->ApplyToTransform();
  }
  if (RectTransform* handle = handleRect.get()) {
    Vec2 min(0), max(1);
    // Equal anchors on this axis pin the handle to the value's point.
    min[axis] = max[axis] = reversed ? 1 - t : t;
    handle->SetAnchors(min, max);
    handle->ApplyToTransform();
  }
}

void Slider::UpdateDrag(const PointerEventData& e) {
  RectTransform* area = nullptr;
  // The handle itself moves with the value, so its parent serves as the fixed track, then the
  // fill's parent, then the slider's own rectangle.
  if (handleRect) area = handleRect->parentRectTransform();
  if (!area && fillRect) area = fillRect->parentRectTransform();
  if (!area) area = gameObject()->GetComponent<RectTransform>();
  if (!area) return;
  const Rect r = area->rect();
  const Vec2 local = area->WorldToLocal(e.position);
  const bool horizontal =
      direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const float length = horizontal ? r.width : r.height;
  if (length <= 0) return;
  // For a track starting at -100 and 200 long, a local x of 50 gives 0.75, which a right-to-left
  // slider turns into 0.25.
  float t = horizontal ? (local.x - r.x) / length : (local.y - r.y) / length;
  t = Math::Clamp01(t);
  SetNormalizedValue(reversed ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  // The value jumps to the pressed point at once, without waiting for a drag.
  if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) {
  // Lets the handle follow the smallest movement after the press.
  e.useDragThreshold = false;
}

#define WOBBLE_SELECTABLE_FIELDS                                                             \
  WOBBLE_FIELD(interactable), WOBBLE_FIELD(targetGraphic), WOBBLE_FIELD(tintOnPress),        \
      WOBBLE_FIELD(scaleOnPress), WOBBLE_FIELD(normalColor), WOBBLE_FIELD(highlightedColor), \
      WOBBLE_FIELD(pressedColor), WOBBLE_FIELD(disabledColor), WOBBLE_FIELD(pressedScale),   \
      WOBBLE_FIELD(fadeDuration)
WOBBLE_REGISTER_COMPONENT(Button, WOBBLE_SELECTABLE_FIELDS);
// A value set through this field is clamped to the range of that moment and raises no event.
// OnEnable clamps it again.
WOBBLE_REGISTER_COMPONENT(Slider, WOBBLE_SELECTABLE_FIELDS, WOBBLE_FIELD(fillRect), WOBBLE_FIELD(handleRect),
                          WOBBLE_FIELD(direction), WOBBLE_FIELD(minValue), WOBBLE_FIELD(maxValue),
                          WOBBLE_FIELD(wholeNumbers),
                          SetterField<float>("value", &Slider::SetValueWithoutNotify));
#undef WOBBLE_SELECTABLE_FIELDS

}  // namespace wobble::ui
