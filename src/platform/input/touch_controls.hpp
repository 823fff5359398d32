#pragma once
// The on-screen controls of a phone: a movement stick on the left, a camera drag area on the right, and
// round Jump, Grab and Dive buttons. This is only their logic; the UI draws them from what is exposed here.
//
// Layout in normalised coordinates of the safe area (x across its width, y up its height, origin bottom-left;
// the whole screen unless a notch or the system's bars take some of it); radii are fractions of the screen
// height, so the controls stay round on any aspect ratio.
//
// A finger is given to one control when it goes down and keeps it until it lifts:
//   1. inside a button's circle (a little larger than drawn, for fat fingers): that button, held while the
//      finger stays down;
//   2. left of stickZoneRight: the stick; the ring jumps to where the finger went down (kept on screen) and
//      the stick reads the finger's offset from it over the radius, length at most 1;
//   3. anywhere else: the camera; its movement turns the camera.
// A finger that goes down where the blocker says a UI element is (a pause button over the controls) is left
// to the UI.
//
// For drawing (all in window pixels, bottom-left origin):
//   stickCenterPixels()  ring centre (its rest place when no finger holds it), stickRadiusPixels() its
//   radius; stickKnobPixels()    knob centre, stickValue() the deflection; ButtonRect(b)        the square
//   around button b's circle, IsPressed(b) for a pressed look; enabled()            whether to draw them at
//   all.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/math/math.hpp"

namespace wobble {

struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class TouchControls {
 public:
  enum class Button : uint8_t { Jump, Grab, Dive, kCount };
  static constexpr int kButtonCount = static_cast<int>(Button::kCount);

  struct Layout {
    Vec2 stickRest{0.15f, 0.25f};  // ring centre with no finger on it
    float stickRadius = 0.12f;     // full deflection at this distance
    float stickDeadZone = 0.08f;   // fraction of the radius that reads 0
    float stickZoneRight = 0.5f;   // fingers going down left of this take the stick
    std::array<Vec2, kButtonCount> buttonCenter{{{0.90f, 0.20f}, {0.76f, 0.13f}, {0.82f, 0.40f}}};
    std::array<float, kButtonCount> buttonRadius{{0.10f, 0.075f, 0.075f}};
    float buttonHitScale = 1.15f;  // hit circle over drawn circle
  };

  // The axis a button feeds: "Jump", "Grab", "Dive".
  static const char* AxisName(Button button);

  void SetLayout(const Layout& layout) { layout_ = layout; }
  const Layout& layout() const { return layout_; }
  // Disabling lets go of every finger.
  void SetEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  // Returns true where a UI element should get a finger instead (a point in window pixels).
  void SetBlocker(std::function<bool(Vec2)> blocker) { blocker_ = std::move(blocker); }

  // Window pixels; Input keeps it in step with the window.
  void SetScreenSize(Vec2 pixels) {
    if (pixels.x > 0 && pixels.y > 0) screen_ = pixels;
  }
  Vec2 screenSize() const { return screen_; }
  // Window pixels along each edge that a notch, rounded corners or the system's bars cover; the controls lay
  // out inside what is left (the UI passes the safe area on). Negative or non-finite values count as 0.
  void SetSafeInsets(float left, float bottom, float right, float top);

  // One frame of pointers (Input calls this every frame while enabled).
  void Update(const std::vector<Pointer>& pointers, Vec2 screenSize);
  // Lets go of every finger: stick centred, nothing pressed.
  void Release();

  Vec2 stickValue() const { return stickValue_; }  // x right, y up; length at most 1
  bool stickActive() const { return stickPointer_ >= 0; }
  Vec2 stickCenterPixels() const;
  Vec2 stickKnobPixels() const;
  float stickRadiusPixels() const { return layout_.stickRadius * screen_.y; }
  Vec2 cameraDelta() const { return cameraDelta_; }  // pixels moved this frame by camera fingers
  bool cameraActive() const { return !cameraPointers_.empty(); }
  bool IsPressed(Button button) const { return buttonPointer_[static_cast<int>(button)] >= 0; }
  PixelRect ButtonRect(Button button) const;
  // True while the pointer is held by one of the controls.
  bool OwnsPointer(int id) const;

 private:
  void Assign(const Pointer& p);
  Vec2 ToPixels(Vec2 normalised) const;
  // The safe part of the screen, in window pixels.
  PixelRect SafeRect() const;

  Layout layout_;
  bool enabled_ = false;
  std::function<bool(Vec2)> blocker_;
  Vec2 screen_{1920, 1080};
  float insetLeft_ = 0, insetBottom_ = 0, insetRight_ = 0, insetTop_ = 0;

  int stickPointer_ = -1;
  Vec2 stickCenter_{0, 0};  // pixels, while held
  Vec2 stickFinger_{0, 0};
  Vec2 stickValue_{0, 0};
  std::array<int, kButtonCount> buttonPointer_{{-1, -1, -1}};
  std::vector<int> cameraPointers_;
  std::vector<int> ignored_;  // fingers left to the UI
  Vec2 cameraDelta_{0, 0};
};

}  // namespace wobble
