#pragma once
// Internal to the input layer: the state every device feeds and the helpers the public calls share.
#include <SDL2/SDL.h>

#include <array>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/input/touch_controls.hpp"

namespace wobble::input_detail {

// A drag of the whole screen height turns the camera axes by 100 units (the camera turns 2 degrees a unit).
constexpr float kDragUnitsPerScreenHeight = 100.0f;
constexpr float kStickCameraScale = 1.5f;
constexpr float kStickDeadZone = 0.15f;
constexpr float kTriggerThreshold = 0.3f;

enum class AxisKind : uint8_t { Movement, Button, Camera };

struct AxisDef {
  const char* name;
  AxisKind kind;
  float gravity;      // back toward 0 per second with no key held
  float sensitivity;  // toward the target per second
  bool snap;          // a reversal starts from 0
};

constexpr std::array<AxisDef, 11> kAxes{{
    {"Horizontal", AxisKind::Movement, 3, 3, true},
    {"Vertical", AxisKind::Movement, 3, 3, true},
    {"Jump", AxisKind::Button, 1000, 1000, false},
    {"Grab", AxisKind::Button, 1000, 1000, false},
    {"Dive", AxisKind::Button, 1000, 1000, false},
    {"Mouse X", AxisKind::Camera, 0, 0, false},
    {"Mouse Y", AxisKind::Camera, 0, 0, false},
    {"Horizontal2", AxisKind::Camera, 0, 0, false},
    {"Verticle2", AxisKind::Camera, 0, 0, false},
    {"q", AxisKind::Button, 1000, 1000, false},
    {"e", AxisKind::Button, 1000, 1000, false},
}};
enum AxisIndex {
  kHorizontal,
  kVertical,
  kJump,
  kGrab,
  kDive,
  kMouseX,
  kMouseY,
  kHorizontal2,
  kVerticle2,
  kQ,
  kE
};
constexpr int kAxisCount = static_cast<int>(kAxes.size());

struct AxisState {
  float digital = 0;   // keys and buttons this frame, -1..1
  float analog = 0;    // sticks and triggers this frame
  float camera = 0;    // camera movement this frame
  float smoothed = 0;  // keys smoothed
  float raw = 0;
  float value = 0;
  bool held = false, down = false, up = false;
  bool overridden = false;
  float overrideValue = 0;
  float injected = 0;
};

struct ControllerState {
  SDL_GameController* handle = nullptr;  // null for synthetic events
  std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};
  std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
};

struct KeyState {
  bool held = false, down = false;
  int presses = 0;
};

struct State {
  bool registered = false;
  int pumpId = 0;
  bool focused = true;
  Vec2 screen{1920, 1080};

  std::array<AxisState, kAxisCount> axes{};
  std::set<SDL_Scancode> keys;
  std::map<SDL_JoystickID, ControllerState> controllers;
  bool controllersInitialised = false;

  // Pointers: events since the last frame, and this frame's list.
  std::deque<PointerEvent> pending;
  std::vector<Pointer> pointers;
  bool cancelPointers = false;
  std::unordered_map<SDL_FingerID, int> fingerIds;  // SDL finger -> our pointer id
  Vec2 hover{0, 0};
  std::array<bool, 3> mouseHeld{};  // left, right, middle as the device reports them
  bool camDragHeld = false;
  Vec2 camDragPending{0, 0};  // right/middle drag since last frame, pixels
  float scrollPending = 0, scroll = 0;
  std::array<bool, 3> primaryPrev{}, primaryNow{};  // button 0 from pointers, 1 and 2 from the mouse

  std::string textPending, text;
  std::array<KeyState, static_cast<int>(Key::kCount)> keyState{};
  std::array<int, static_cast<int>(Key::kCount)> keyPressesPending{};
  std::array<bool, static_cast<int>(Key::kCount)> keyHeldDevice{};

  std::set<std::string, std::less<>> unknownLogged;
  TouchControls touch;
};

State& S();
// The state, with the input layer set up on first use.
State& Ready();
int FindAxis(std::string_view name);
void ReleaseEverything();
const Pointer* PrimaryPointer();
void QueueKey(int index, bool down, bool repeat);

}  // namespace wobble::input_detail
