#pragma once
// Player input by axis name, pointers for menus, and typed text for the UI's text field.
//
// Axes (exact names): "Horizontal", "Vertical" (movement, -1..1), "Jump", "Grab", "Dive", "q", "e" (buttons,
// 0..1), "Mouse X", "Mouse Y", "Horizontal2", "Verticle2" (camera: a drag's movement this frame, in units of
// 1/100 of the screen height, or a right stick's deflection times 1.5; not clamped).
//
// Sources, all feeding the same axes: keyboard (WASD or arrows, Space = Jump, Shift = Grab, Ctrl = Dive, Q,
// E), mouse (right- or middle-button drag turns the camera, feeding both camera pairs), SDL game controllers
// (hot-plugged; left stick moves, right stick turns the camera, A = Jump, B = Dive, X = Grab, the triggers
// Grab and Dive, the shoulders q and e) and the on-screen TouchControls (fingers, and the left mouse button
// acting as a finger while they are enabled).
//
// Every frame (BeginFrame, after the event pump) the events gathered since the last frame become this
// frame's state: GetAxisRaw is the strongest source this frame; GetAxis smooths the keys and buttons
// toward it (movement: 3 units a second toward the target and back to 0, snapping to 0 when the direction
// reverses; buttons at once), while analog sticks pass through as they are. Camera axes are never smoothed.
// While the window is unfocused every axis reads 0 and nothing is held; losing focus drops every held key,
// button and finger (fingers end as Canceled).
//
// Pointer positions are window pixels with the origin at the bottom-left (y up), like the UI's screen space.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.hpp"

namespace wobble {

class TouchControls;

enum class PointerPhase : uint8_t {
  Began,       // went down this frame
  Moved,       // held and moved since last frame
  Stationary,  // held, not moved
  Ended,       // lifted this frame (the last frame it is listed)
  Canceled,    // taken away without a release (focus lost); never a click
};

struct Pointer {
  static constexpr int kMouseId = 0;  // the left mouse button; fingers are 1, 2, ... (lowest free id)
  int id = kMouseId;
  bool isMouse = true;
  PointerPhase phase = PointerPhase::Began;
  Vec2 position{0, 0};       // window pixels, bottom-left origin
  Vec2 delta{0, 0};          // movement since last frame
  Vec2 pressPosition{0, 0};  // where it went down
  bool held() const { return phase != PointerPhase::Ended && phase != PointerPhase::Canceled; }
};

enum class PointerEventType : uint8_t { Down, Move, Up };

// A pointer event as a device would deliver it (tests, synthetic input).
struct PointerEvent {
  PointerEventType type = PointerEventType::Down;
  int id = Pointer::kMouseId;
  Vec2 position{0, 0};  // window pixels, bottom-left origin
  bool isMouse = false;
};

// The keys the UI needs beyond typed text.
enum class Key : uint8_t { Backspace, Return, Escape, F11, Delete, Left, Right, Home, End, Tab, Alt, kCount };

class Input {
 public:
  // Joins the frame and the event pump; every other call does it too. Idempotent.
  static void Init();

  // ---- Axes. An unknown name reads 0 (one log line per name).
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  // Held while the raw value is not 0; Down and Up in the frame it changed.
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static bool HasAxis(std::string_view name);
  static const std::vector<std::string>& AxisNames();

  // ---- Pointers: held ones plus those that ended or were canceled this frame, in order of first press.
  static const std::vector<Pointer>& pointers();
  static const Pointer* FindPointer(int id);
  // Button 0 is the primary pointer (the left mouse button, else the first finger down); 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // The primary pointer's position, else where the mouse last hovered.
  static Vec2 mousePosition();
  static float mouseScrollDelta();  // wheel notches this frame, up positive

  // ---- Text and keys for the UI.
  static const std::string& inputString();  // UTF-8 typed this frame
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static int GetKeyPresses(Key key);  // presses this frame, key repeats included (for text editing)
  // Asks for text events (shows the on-screen keyboard on phones); harmless without a window.
  static void StartTextInput();
  static void StopTextInput();

  // ---- Screen and focus.
  static Vec2 screenSize();  // pixels; follows the window, 1920 x 1080 until one says otherwise
  static void SetScreenSize(Vec2 pixels);
  static bool hasFocus();
  static void SetFocus(bool focused);  // what the window's focus events do

  // The on-screen controls; Input feeds them every frame while they are enabled.
  static TouchControls& touchControls();

  // ---- Injection (tests, bots of the demo scenes).
  // Reads exactly value, raw and smoothed, until cleared; buttons follow it from the next frame.
  static void SetAxisOverride(std::string_view name, float value);
  static void ClearAxisOverride(std::string_view name);
  static void ClearAxisOverrides();
  // A virtual key held on the axis (-1, 0 or 1, or anything between): smoothed like keys, released by a
  // focus loss like keys.
  static void InjectDigital(std::string_view name, float value);
  // Queued like device events; the next frame sees them.
  static void InjectPointer(const PointerEvent& event);
  static void InjectText(std::string_view utf8);
  static void InjectKey(Key key, bool down);
};

}  // namespace wobble
