/*
 * Turns each frame's pointer list into a stick deflection, held buttons and a camera movement.
 * Update drives it: a newly pressed pointer goes to Assign, which records its id with one control,
 * and later frames follow that id until it lifts or drops out of the list. Layout positions pass
 * through SafeRect and ToPixels both for hit tests and for drawing, so the two agree. An id of -1
 * marks the stick or a button as free.
 */
#include "platform/input/touch_controls.hpp"

#include <algorithm>
#include <cmath>

namespace wobble {

const char* TouchControls::AxisName(Button button) {
  switch (button) {
    case Button::Jump:
      return "Jump";
    case Button::Grab:
      return "Grab";
    case Button::Dive:
      return "Dive";
    case Button::kCount:
      break;
  }
  return "";
}

void TouchControls::SetSafeInsets(float left, float bottom, float right, float top) {
  auto sane = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
  insetLeft_ = sane(left);
  insetBottom_ = sane(bottom);
  insetRight_ = sane(right);
  insetTop_ = sane(top);
}

PixelRect TouchControls::SafeRect() const {
  // Insets that leave nothing are ignored along that axis rather than folding the controls into a line.
  const bool acrossFits = insetLeft_ + insetRight_ < screen_.x * 0.5f;
  const bool upFits = insetBottom_ + insetTop_ < screen_.y * 0.5f;
  const float l = acrossFits ? insetLeft_ : 0, r = acrossFits ? insetRight_ : 0;
  const float b = upFits ? insetBottom_ : 0, t = upFits ? insetTop_ : 0;
  return {l, b, screen_.x - l - r, screen_.y - b - t};
}

Vec2 TouchControls::ToPixels(Vec2 normalised) const {
  const PixelRect safe = SafeRect();
  return {safe.x + normalised.x * safe.width, safe.y + normalised.y * safe.height};
}

void TouchControls::SetEnabled(bool enabled) {
  // Needed because Update returns early when disabled and would not clear the held ids.
  if (enabled_ && !enabled) Release();
  enabled_ = enabled;
}

void TouchControls::Release() {
  stickPointer_ = -1;
  stickValue_ = {0, 0};
  buttonPointer_.fill(-1);
  cameraPointers_.clear();
  ignored_.clear();
  cameraDelta_ = {0, 0};
}

Vec2 TouchControls::stickCenterPixels() const {
  return stickActive() ? stickCenter_ : ToPixels(layout_.stickRest);
}

Vec2 TouchControls::stickKnobPixels() const {
  return stickCenterPixels() + stickValue_ * stickRadiusPixels();
}

PixelRect TouchControls::ButtonRect(Button button) const {
  const int i = static_cast<int>(button);
  const Vec2 c = ToPixels(layout_.buttonCenter[i]);
  const float r = layout_.buttonRadius[i] * screen_.y;
  return {c.x - r, c.y - r, 2 * r, 2 * r};
}

bool TouchControls::OwnsPointer(int id) const {
  // Without this, an id of -1 would match a free stick or button.
  if (id < 0) return false;
  if (stickPointer_ == id) return true;
  if (std::find(buttonPointer_.begin(), buttonPointer_.end(), id) != buttonPointer_.end()) return true;
  return std::find(cameraPointers_.begin(), cameraPointers_.end(), id) != cameraPointers_.end();
}

void TouchControls::Assign(const Pointer& p) {
  if (blocker_ && blocker_(p.position)) {
    ignored_.push_back(p.id);
    return;
  }
  // Buttons first: they sit inside the camera area and may reach into the stick's half.
  for (int i = 0; i < kButtonCount; ++i) {
    const Vec2 c = ToPixels(layout_.buttonCenter[i]);
    const float hit = layout_.buttonRadius[i] * layout_.buttonHitScale * screen_.y;
    // A button already held is passed over, so a second finger on it goes on to the tests below.
    if (buttonPointer_[i] < 0 && glm::length(p.position - c) <= hit) {
      buttonPointer_[i] = p.id;
      return;
    }
  }
  if (p.position.x < ToPixels({layout_.stickZoneRight, 0}).x) {
    if (stickPointer_ >= 0) return;  // a second finger on the stick side does nothing
    const float r = stickRadiusPixels();
    // The inner max keeps clamp's upper bound from falling below its lower one when the ring is
    // wider than the safe area, which would be undefined behaviour.
    const PixelRect safe = SafeRect();
    stickPointer_ = p.id;
    // The ring stays whole inside the safe area, however near an edge the finger went down.
    stickCenter_ = {std::clamp(p.position.x, safe.x + r, std::max(safe.x + r, safe.x + safe.width - r)),
                    std::clamp(p.position.y, safe.y + r, std::max(safe.y + r, safe.y + safe.height - r))};
    // Keeps the unclamped position, so a press at x = 40 with a radius of 129.6 and no insets puts
    // the ring at 129.6 and deflects the stick left at once.
    stickFinger_ = p.position;
    return;
  }
  cameraPointers_.push_back(p.id);
}

void TouchControls::Update(const std::vector<Pointer>& pointers, Vec2 screenSize) {
  if (screenSize.x > 0 && screenSize.y > 0) screen_ = screenSize;
  // Cleared before the enabled test so that disabled controls report no leftover movement.
  cameraDelta_ = {0, 0};
  if (!enabled_) return;

  for (const Pointer& p : pointers) {
    if (p.phase == PointerPhase::Began && !OwnsPointer(p.id) &&
        std::find(ignored_.begin(), ignored_.end(), p.id) == ignored_.end())
      Assign(p);
    const bool lifted = !p.held();
    if (p.id == stickPointer_) {
      stickFinger_ = p.position;
      if (lifted) stickPointer_ = -1;
    }
    for (int& b : buttonPointer_)
      if (b == p.id && lifted) b = -1;
    if (std::find(cameraPointers_.begin(), cameraPointers_.end(), p.id) != cameraPointers_.end()) {
      // The last movement of a lifted finger still counts; a canceled one adds nothing.
      if (p.phase != PointerPhase::Canceled) cameraDelta_ += p.delta;
      if (lifted) std::erase(cameraPointers_, p.id);
    }
    if (lifted) std::erase(ignored_, p.id);
  }
  // A finger that vanished from the list without ending (the list was reset) lets go too.
  auto listed = [&](int id) {
    return std::any_of(pointers.begin(), pointers.end(), [id](const Pointer& p) { return p.id == id; });
  };
  // Ids are reused, so a stale one would make OwnsPointer claim a new finger and keep it from
  // being assigned.
  if (stickPointer_ >= 0 && !listed(stickPointer_)) stickPointer_ = -1;
  for (int& b : buttonPointer_)
    if (b >= 0 && !listed(b)) b = -1;
  std::erase_if(cameraPointers_, [&](int id) { return !listed(id); });
  std::erase_if(ignored_, [&](int id) { return !listed(id); });

  stickValue_ = {0, 0};
  if (stickPointer_ >= 0) {
    const float r = stickRadiusPixels();
    Vec2 v = r > 0 ? (stickFinger_ - stickCenter_) / r : Vec2(0, 0);
    const float len = glm::length(v);
    if (len > 1) v /= len;
    // The dead zone is cut out and the rest stretched back to full range, so the stick is never jumpy.
    const float dead = std::clamp(layout_.stickDeadZone, 0.0f, 0.95f);
    const float clamped = std::min(len, 1.0f);
    // With the default dead zone of 0.08, a finger at half the radius gives (0.5 - 0.08) / 0.92,
    // about 0.46. Length 0 ends in the first branch, so the division by clamped never meets 0.
    if (clamped <= dead)
      v = {0, 0};
    else
      v *= (clamped - dead) / (1 - dead) / clamped;
    stickValue_ = v;
  }
}

}  // namespace wobble
