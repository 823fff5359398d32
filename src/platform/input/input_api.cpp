// The input layer's public calls: reading axes, buttons, pointers, keys and text, and the test hooks.
#include "platform/input/input.hpp"

#include "platform/input/input_state.hpp"
#include "platform/runtime/logger.hpp"

namespace wobble {

using namespace input_detail;

float Input::GetAxis(std::string_view name) {
  State& s = Ready();
  const int i = FindAxis(name);
  if (i < 0) return 0;
  const AxisState& a = s.axes[i];
  // Focus is tested before the override, so an overridden axis also reads 0 while the window is
  // unfocused.
  if (!s.focused) return 0;
  return a.overridden ? a.overrideValue : a.value;
}

float Input::GetAxisRaw(std::string_view name) {
  State& s = Ready();
  const int i = FindAxis(name);
  if (i < 0) return 0;
  const AxisState& a = s.axes[i];
  if (!s.focused) return 0;
  return a.overridden ? a.overrideValue : a.raw;
}

// The three button calls read flags stored in AxisState and look at neither focused nor
// overridden, so a new override shows here only once those flags are worked out again.
bool Input::GetButton(std::string_view name) {
  const int i = FindAxis(name);
  return i >= 0 && Ready().axes[i].held;
}

bool Input::GetButtonDown(std::string_view name) {
  const int i = FindAxis(name);
  return i >= 0 && Ready().axes[i].down;
}

bool Input::GetButtonUp(std::string_view name) {
  const int i = FindAxis(name);
  return i >= 0 && Ready().axes[i].up;
}

bool Input::HasAxis(std::string_view name) {
  for (const AxisDef& d : kAxes)
    if (name == d.name) return true;
  return false;
}

const std::vector<std::string>& Input::AxisNames() {
  // Built on the first call and kept for the life of the program, in the order of kAxes, so the
  // returned reference stays valid.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const AxisDef& d : kAxes) n.emplace_back(d.name);
    return n;
  }();
  return names;
}

const std::vector<Pointer>& Input::pointers() {
  return Ready().pointers;
}

// The result points into the state's own vector. Use it at once rather than keep it over a frame,
// because a change to the list can leave it dangling.
const Pointer* Input::FindPointer(int id) {
  for (const Pointer& p : Ready().pointers)
    if (p.id == id) return &p;
  return nullptr;
}

bool Input::GetMouseButton(int button) {
  State& s = Ready();
  return button >= 0 && button < 3 && s.primaryNow[button];
}

bool Input::GetMouseButtonDown(int button) {
  State& s = Ready();
  // Button 0 goes by the pointer's phase, so fingers count as well; buttons 1 and 2 compare two
  // stored states, where false then true is a press and true then true is only a hold.
  if (button == 0) {
    const Pointer* p = PrimaryPointer();
    return p && p->phase == PointerPhase::Began;
  }
  return button > 0 && button < 3 && s.primaryNow[button] && !s.primaryPrev[button];
}

bool Input::GetMouseButtonUp(int button) {
  State& s = Ready();
  // A Canceled pointer is not Ended, so a press cut off by losing focus gives no release here.
  if (button == 0) {
    const Pointer* p = PrimaryPointer();
    return p && p->phase == PointerPhase::Ended;
  }
  return button > 0 && button < 3 && !s.primaryNow[button] && s.primaryPrev[button];
}

Vec2 Input::mousePosition() {
  State& s = Ready();
  const Pointer* p = PrimaryPointer();
  return p ? p->position : s.hover;
}

float Input::mouseScrollDelta() {
  return Ready().scroll;
}

const std::string& Input::inputString() {
  return Ready().text;
}

bool Input::GetKey(Key key) {
  return key < Key::kCount && Ready().keyState[static_cast<int>(key)].held;
}

bool Input::GetKeyDown(Key key) {
  return key < Key::kCount && Ready().keyState[static_cast<int>(key)].down;
}

int Input::GetKeyPresses(Key key) {
  return key < Key::kCount ? Ready().keyState[static_cast<int>(key)].presses : 0;
}

void Input::StartTextInput() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void Input::StopTextInput() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

Vec2 Input::screenSize() {
  return Ready().screen;
}

void Input::SetScreenSize(Vec2 pixels) {
  // Written as a negated test so that NaN is refused too: a comparison with NaN is false.
  if (!(pixels.x > 0 && pixels.y > 0)) return;
  State& s = Ready();
  s.screen = pixels;
  s.touch.SetScreenSize(pixels);
}

bool Input::hasFocus() {
  return Ready().focused;
}

void Input::SetFocus(bool focused) {
  State& s = Ready();
  // Repeated notices stop here, so this call releases everything only on a real change from
  // focused to unfocused.
  if (s.focused == focused) return;
  s.focused = focused;
  if (!focused) {
    ReleaseEverything();
    return;
  }
  // Sticks held through the focus change send no event: read them once.
  for (auto& [id, c] : s.controllers) {
    if (!c.handle) continue;
    // SDL reports -32768 to 32767. Dividing by 32767 puts the lowest value at about -1.00003,
    // which the max brings back to -1.
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
      c.axes[a] = std::max(
          -1.0f, SDL_GameControllerGetAxis(c.handle, static_cast<SDL_GameControllerAxis>(a)) / 32767.0f);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      c.buttons[b] = SDL_GameControllerGetButton(c.handle, static_cast<SDL_GameControllerButton>(b)) != 0;
  }
}

TouchControls& Input::touchControls() {
  return Ready().touch;
}

void Input::SetAxisOverride(std::string_view name, float value) {
  const int i = FindAxis(name);
  if (i < 0) return;
  AxisState& a = Ready().axes[i];
  a.overridden = true;
  // Stored as given, without the clamp InjectDigital applies, and accepted even while unfocused.
  a.overrideValue = value;
}

void Input::ClearAxisOverride(std::string_view name) {
  const int i = FindAxis(name);
  if (i >= 0) Ready().axes[i].overridden = false;
}

void Input::ClearAxisOverrides() {
  for (auto& a : Ready().axes) a.overridden = false;
}

void Input::InjectDigital(std::string_view name, float value) {
  const int i = FindAxis(name);
  State& s = Ready();
  if (i < 0 || !s.focused) return;
  s.axes[i].injected = std::clamp(value, -1.0f, 1.0f);
}

void Input::InjectPointer(const PointerEvent& event) {
  State& s = Ready();
  if (!s.focused) return;
  // The hover position changes at once while the event waits for the next frame, so mousePosition
  // can move early when there is no primary pointer.
  if (event.isMouse) s.hover = event.position;
  s.pending.push_back(event);
}

void Input::InjectText(std::string_view utf8) {
  State& s = Ready();
  if (s.focused) s.textPending += utf8;
}

void Input::InjectKey(Key key, bool down) {
  State& s = Ready();
  // Without focus a key release is dropped as well as a press.
  if (!s.focused || key >= Key::kCount) return;
  QueueKey(static_cast<int>(key), down, false);
}

}  // namespace wobble
