/*
 * Collects SDL events between frames and turns them into the pointers, axes, keys and text that
 * hold for one frame. OnEvent, called by the event pump, mostly just queues into the shared State.
 * InputSystem::BeginFrame then runs after the pump and consumes the queues: pointers first, then
 * the on-screen touch controls that read them, then the axes that read both devices and touch
 * controls. Losing the focus makes the axes read zero and stops device input from being queued,
 * while window and controller-device events still get through.
 */
#include "platform/input/input.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/input/event_pump.hpp"
#include "platform/input/input_state.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/runtime/frame_system.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"

namespace wobble {
namespace input_detail {

State& S() {
  static State s;
  return s;
}

// Linear search of the axis table, giving -1 for an unknown name. Each such name is logged once,
// as unknownLogged remembers it until Reset replaces the state.
int FindAxis(std::string_view name) {
  for (int i = 0; i < kAxisCount; ++i)
    if (name == kAxes[i].name) return i;
  State& s = S();
  if (s.unknownLogged.find(name) == s.unknownLogged.end()) {
    s.unknownLogged.emplace(name);
    Logger::Info("input: no axis named \"" + std::string(name) + "\"; it reads 0");
  }
  return -1;
}

// Picks the value of larger magnitude and keeps its sign: -0.8 against 0.5 gives -0.8. On equal
// magnitudes the first argument wins, so of two opposite full inputs the one already recorded
// stays.
float Strongest(float a, float b) {
  return std::fabs(b) > std::fabs(a) ? b : a;
}

// Rescales what lies beyond the dead zone so that the output grows from 0 at its edge to 1 at full
// deflection, instead of jumping. If the zone were 0.2, a reading of 0.6 would give 0.4 / 0.8 =
// 0.5, and -0.6 would give -0.5.
float DeadZone(float v) {
  const float m = std::fabs(v);
  if (m < kStickDeadZone) return 0;
  return std::copysign((m - kStickDeadZone) / (1 - kStickDeadZone), v);
}

Vec2 ScreenToPixelsFromWindow(Uint32 windowId, float x, float y) {
  // SDL reports window points with y down; convert to drawable pixels with y up.
  State& s = S();
  // Without a usable window the scale stays 1 and the last known screen height does the flip. With
  // a window of 800x600 points and a drawable of 1600x1200, the point (100, 50) becomes (200,
  // 1100).
  float sx = 1, sy = 1;
  float heightPixels = s.screen.y;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
      int ww = 0, wh = 0, dw = 0, dh = 0;
      SDL_GetWindowSize(w, &ww, &wh);
      SDL_GL_GetDrawableSize(w, &dw, &dh);
      if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
        sx = static_cast<float>(dw) / static_cast<float>(ww);
        sy = static_cast<float>(dh) / static_cast<float>(wh);
        heightPixels = static_cast<float>(dh);
      }
    }
  }
  return {x * sx, heightPixels - y * sy};
}

void UpdateScreenFromWindow(Uint32 windowId) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    // With no drawable size to go by, the window's size in points stands in; if that is zero too,
    // the last screen size is kept.
    if (dw <= 0 || dh <= 0) SDL_GetWindowSize(w, &dw, &dh);
    if (dw > 0 && dh > 0) Input::SetScreenSize({static_cast<float>(dw), static_cast<float>(dh)});
  }
}

// Lets go of whatever is held down. Controllers keep their open handles and only their axes and
// buttons return to rest, so they work again without being reopened.
void ReleaseEverything() {
  State& s = S();
  s.keys.clear();
  for (auto& [id, c] : s.controllers) {
    c.axes.fill(0);
    c.buttons.fill(false);
  }
  for (auto& a : s.axes) {
    a.injected = 0;
    a.smoothed = 0;
  }
  s.mouseHeld.fill(false);
  s.camDragHeld = false;
  s.camDragPending = {0, 0};
  s.keyHeldDevice.fill(false);
  // Held pointers end as canceled in the next frame; queued ones are dropped.
  s.pending.clear();
  s.cancelPointers = true;
  s.fingerIds.clear();
  s.touch.Release();
}

// The device index only counts the devices attached at the moment, while later axis, button and
// removal events carry the instance id. The map is therefore keyed by the instance id.
void OpenController(int deviceIndex) {
  State& s = S();
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) || !SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    Logger::Info(std::string("input: cannot open game controller: ") + SDL_GetError());
    return;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  // The handle is tested as well as the entry, because an axis or button event can create an entry
  // that has no handle yet.
  if (s.controllers.count(id) && s.controllers[id].handle) {
    // SDL counts how often a controller is opened, so this close only undoes the second open and
    // the stored handle stays valid.
    SDL_GameControllerClose(c);  // already open (the added event repeats for devices present at start)
    return;
  }
  s.controllers[id].handle = c;
  const char* name = SDL_GameControllerName(c);
  Logger::Info(std::string("input: game controller connected: ") + (name ? name : "unnamed"));
}

void CloseController(SDL_JoystickID id) {
  State& s = S();
  auto it = s.controllers.find(id);
  if (it == s.controllers.end()) return;
  if (it->second.handle) SDL_GameControllerClose(it->second.handle);
  s.controllers.erase(it);
  Logger::Info("input: game controller disconnected");
}

// Controllers need the subsystem only once there is a window (headless runs never touch SDL).
void EnsureControllers() {
  State& s = S();
  if (s.controllersInitialised || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  // Set before the attempt, so a failure is logged once and not tried again every frame.
  s.controllersInitialised = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Logger::Info(std::string("input: game controllers unavailable: ") + SDL_GetError());
    return;
  }
  // Devices present at start also arrive as added events; opening them here covers a late start.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
}

// Maps a keycode to its slot in the Key arrays, or -1 for keys not tracked there. Both Enter keys
// share a slot, as do both Alt keys, and Android's back button acts as Escape.
int KeyIndexOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE:
      return static_cast<int>(Key::Backspace);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return static_cast<int>(Key::Return);
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return static_cast<int>(Key::Escape);
    case SDLK_F11:
      return static_cast<int>(Key::F11);
    case SDLK_DELETE:
      return static_cast<int>(Key::Delete);
    case SDLK_LEFT:
      return static_cast<int>(Key::Left);
    case SDLK_RIGHT:
      return static_cast<int>(Key::Right);
    case SDLK_HOME:
      return static_cast<int>(Key::Home);
    case SDLK_END:
      return static_cast<int>(Key::End);
    case SDLK_TAB:
      return static_cast<int>(Key::Tab);
    case SDLK_LALT:
    case SDLK_RALT:
      return static_cast<int>(Key::Alt);
    default:
      return -1;
  }
}

// Counts every press, auto-repeats included, so several within one frame are all reported. Only a
// first press marks the key as held: after everything was released, the repeats of a key still
// down do not make it held again. A tap shorter than a frame leaves a count of 1 with the key not
// held, which BeginFrame still reports as a press.
void QueueKey(int index, bool down, bool repeat) {
  State& s = S();
  if (index < 0) return;
  if (down) {
    s.keyPressesPending[index]++;
    if (!repeat) s.keyHeldDevice[index] = true;
  } else {
    s.keyHeldDevice[index] = false;
  }
}

// Maps SDL's finger id to a small pointer id, the lowest free one from 1 up. The map entry goes as
// soon as the finger lifts, while its Up may still wait in the queue, so ids of held pointers and
// queued events count as used too. If finger 1 lifts and another lands before the next frame, the
// newcomer gets 2 and is not mistaken for the first. Returns -1 for an unknown finger when create
// is false.
int FingerPointerId(SDL_FingerID finger, bool create) {
  State& s = S();
  auto it = s.fingerIds.find(finger);
  if (it != s.fingerIds.end()) return it->second;
  if (!create) return -1;
  int id = 1;
  for (;; ++id) {
    bool used = false;
    for (auto& [f, v] : s.fingerIds) used |= v == id;
    for (const Pointer& p : s.pointers) used |= !p.isMouse && p.id == id && p.held();
    for (const PointerEvent& e : s.pending) used |= !e.isMouse && e.id == id;
    if (!used) break;
  }
  s.fingerIds[finger] = id;
  return id;
}

// Focus and device events are handled ahead of the focus check: a gained focus has to be heard
// while unfocused, and controllers may come and go at that time. The rest is recorded for the next
// BeginFrame to consume.
void OnEvent(const SDL_Event& e) {
  State& s = S();
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Input::SetFocus(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Input::SetFocus(true);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN:
          UpdateScreenFromWindow(e.window.windowID);
          break;
        default:
          break;
      }
      return;
    case SDL_CONTROLLERDEVICEADDED:
      OpenController(e.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(e.cdevice.which);
      return;
    default:
      break;
  }
  if (!s.focused) return;  // an unfocused window hears nothing
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      // The axes look up scancodes, which are key positions, so the WASD block stays in place on
      // other keyboard layouts. The Key slots go by keycode, which follows the layout.
      if (down)
        s.keys.insert(e.key.keysym.scancode);
      else
        s.keys.erase(e.key.keysym.scancode);
      QueueKey(KeyIndexOf(e.key.keysym.sym), down, e.key.repeat != 0);
      break;
    }
    case SDL_TEXTINPUT:
      s.textPending += e.text.text;
      break;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as fingers
      const Vec2 p = ScreenToPixelsFromWindow(e.motion.windowID, static_cast<float>(e.motion.x),
                                              static_cast<float>(e.motion.y));
      // Measured against the previous hover position, so it has to come before hover is
      // overwritten. Several motions within a frame add up.
      if (s.camDragHeld) s.camDragPending += p - s.hover;
      s.hover = p;
      // The mouse counts as a pointer only while its left button is down; plain hovering queues
      // nothing.
      if (s.mouseHeld[0]) s.pending.push_back({PointerEventType::Move, Pointer::kMouseId, p, true});
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const Vec2 p = ScreenToPixelsFromWindow(e.button.windowID, static_cast<float>(e.button.x),
                                              static_cast<float>(e.button.y));
      s.hover = p;
      int b = -1;
      if (e.button.button == SDL_BUTTON_LEFT) b = 0;
      if (e.button.button == SDL_BUTTON_RIGHT) b = 1;
      if (e.button.button == SDL_BUTTON_MIDDLE) b = 2;
      // Ignores a change to the state already recorded, such as the release of a button that
      // ReleaseEverything has let go, so no stray Up is queued.
      if (b < 0 || s.mouseHeld[b] == down) break;
      s.mouseHeld[b] = down;
      if (b == 0)
        s.pending.push_back(
            {down ? PointerEventType::Down : PointerEventType::Up, Pointer::kMouseId, p, true});
      // Right and middle both drag the camera; letting go of one while the other is down keeps the
      // drag going.
      s.camDragHeld = s.mouseHeld[1] || s.mouseHeld[2];
      break;
    }
    case SDL_MOUSEWHEEL:
      s.scrollPending += e.wheel.preciseY;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse arrives as the mouse
      // Finger positions arrive as fractions of the window with y down. On a screen 1000 pixels
      // high, y = 0.25 becomes 750 from the bottom.
      const Vec2 p{e.tfinger.x * s.screen.x, (1 - e.tfinger.y) * s.screen.y};
      const bool isDown = e.type == SDL_FINGERDOWN;
      // Only a touch-down may create an id. Motion or lifting of a finger forgotten by
      // ReleaseEverything gets -1 and is dropped.
      const int id = FingerPointerId(e.tfinger.fingerId, isDown);
      if (id < 0) break;
      const PointerEventType type = isDown                   ? PointerEventType::Down
                                    : e.type == SDL_FINGERUP ? PointerEventType::Up
                                                             : PointerEventType::Move;
      s.pending.push_back({type, id, p, false});
      if (type == PointerEventType::Up) s.fingerIds.erase(e.tfinger.fingerId);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto& c = s.controllers[e.caxis.which];
      // SDL's axis range is -32768 to 32767, so full negative deflection would come out just below
      // -1 without the max.
      if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
        c.axes[e.caxis.axis] = std::max(-1.0f, e.caxis.value / 32767.0f);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto& c = s.controllers[e.cbutton.which];
      if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
        c.buttons[e.cbutton.button] = e.type == SDL_CONTROLLERBUTTONDOWN;
      break;
    }
    default:
      break;
  }
}

// Turns the queued pointer events into this frame's pointer list. A pointer that goes down and up between
// two frames is listed as Began this frame and Ended the next, so a quick tap is never lost.
void StepPointers() {
  State& s = S();
  // Pointers that finished were listed for one frame and go now, before new events are matched by
  // id against the list.
  std::erase_if(s.pointers, [](const Pointer& p) { return !p.held(); });
  if (s.cancelPointers) {
    s.cancelPointers = false;
    s.pending.clear();
    for (Pointer& p : s.pointers) {
      p.phase = PointerPhase::Canceled;
      p.delta = {0, 0};
    }
    return;
  }
  // Runs parallel to s.pointers, index by index, so whatever is appended there needs its entry
  // here for the delta loop at the end.
  std::vector<Vec2> before;
  for (Pointer& p : s.pointers) {
    p.phase = PointerPhase::Stationary;
    before.push_back(p.position);
  }
  std::deque<PointerEvent> deferred;
  std::set<int> deferredIds;
  auto find = [&](int id) -> Pointer* {
    for (Pointer& p : s.pointers)
      if (p.id == id) return &p;
    return nullptr;
  };
  for (const PointerEvent& e : s.pending) {
    // Once an Up has been put off, later events of the same pointer wait behind it, which keeps
    // their order.
    if (deferredIds.count(e.id)) {
      deferred.push_back(e);
      continue;
    }
    Pointer* p = find(e.id);
    switch (e.type) {
      case PointerEventType::Down:
        if (p) {
          if (p->phase != PointerPhase::Began) p->phase = PointerPhase::Moved;
          p->position = e.position;
          break;
        }
        s.pointers.push_back({e.id, e.isMouse, PointerPhase::Began, e.position, {0, 0}, e.position});
        before.push_back(e.position);
        break;
      case PointerEventType::Move:
        if (!p) break;
        p->position = e.position;
        if (p->phase != PointerPhase::Began) p->phase = PointerPhase::Moved;
        break;
      case PointerEventType::Up:
        if (!p) break;
        if (p->phase == PointerPhase::Began) {
          deferred.push_back(e);
          deferredIds.insert(e.id);
          break;
        }
        p->position = e.position;
        p->phase = PointerPhase::Ended;
        break;
    }
  }
  s.pending = std::move(deferred);
  for (size_t i = 0; i < s.pointers.size(); ++i) {
    Pointer& p = s.pointers[i];
    // The delta covers the whole frame, however many moves it held. A pointer that went 5 pixels
    // right and 5 back has moved by zero and is reported as Stationary.
    p.delta = p.phase == PointerPhase::Began ? Vec2(0, 0) : p.position - before[i];
    if (p.phase == PointerPhase::Moved && p.delta == Vec2(0, 0)) p.phase = PointerPhase::Stationary;
  }
}

// The mouse comes first, otherwise the pointer that has been listed longest, since new ones are
// appended. The result points into the list and holds only until the list changes.
const Pointer* PrimaryPointer() {
  const State& s = S();
  for (const Pointer& p : s.pointers)
    if (p.isMouse) return &p;
  return s.pointers.empty() ? nullptr : &s.pointers.front();
}

// Gathers each axis in three separate sums, then derives raw, value and the held edges from them.
// Digital input is smoothed over time, analog input is taken as it is, and camera input is added
// up without clamping.
void StepAxes(float dt) {
  State& s = S();
  for (auto& a : s.axes) a.digital = a.analog = a.camera = 0;
  // Sources compete by strength instead of adding, so a key and a controller button for the same
  // axis still give 1, not 2.
  auto digital = [&](int axis, float v) { s.axes[axis].digital = Strongest(s.axes[axis].digital, v); };
  auto analog = [&](int axis, float v) { s.axes[axis].analog = Strongest(s.axes[axis].analog, v); };

  if (s.focused) {
    auto held = [&](SDL_Scancode a, SDL_Scancode b = SDL_SCANCODE_UNKNOWN) {
      return s.keys.count(a) > 0 || (b != SDL_SCANCODE_UNKNOWN && s.keys.count(b) > 0);
    };
    // Opposite keys held together cancel to 0.
    auto pair = [&](bool negative, bool positive) {
      return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
    };
    digital(kHorizontal,
            pair(held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT), held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT)));
    digital(kVertical, pair(held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN), held(SDL_SCANCODE_W, SDL_SCANCODE_UP)));
    digital(kJump, held(SDL_SCANCODE_SPACE) ? 1.0f : 0.0f);
    digital(kGrab, held(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT) ? 1.0f : 0.0f);
    digital(kDive, held(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL) ? 1.0f : 0.0f);
    digital(kQ, held(SDL_SCANCODE_Q) ? 1.0f : 0.0f);
    digital(kE, held(SDL_SCANCODE_E) ? 1.0f : 0.0f);

    for (const auto& [id, c] : s.controllers) {
      analog(kHorizontal, DeadZone(c.axes[SDL_CONTROLLER_AXIS_LEFTX]));
      analog(kVertical, -DeadZone(c.axes[SDL_CONTROLLER_AXIS_LEFTY]));  // SDL's y points down
      const float rx = DeadZone(c.axes[SDL_CONTROLLER_AXIS_RIGHTX]) * kStickCameraScale;
      const float ry = -DeadZone(c.axes[SDL_CONTROLLER_AXIS_RIGHTY]) * kStickCameraScale;
      // Both axis names receive the same motion. Camera input is summed, so several controllers
      // and a drag in the same frame all count.
      for (int axis : {kMouseX, kHorizontal2}) s.axes[axis].camera += rx;
      for (int axis : {kMouseY, kVerticle2}) s.axes[axis].camera += ry;
      digital(kJump, c.buttons[SDL_CONTROLLER_BUTTON_A] ? 1.0f : 0.0f);
      digital(kDive, c.buttons[SDL_CONTROLLER_BUTTON_B] ? 1.0f : 0.0f);
      digital(kGrab, c.buttons[SDL_CONTROLLER_BUTTON_X] ? 1.0f : 0.0f);
      digital(kQ, c.buttons[SDL_CONTROLLER_BUTTON_LEFTSHOULDER] ? 1.0f : 0.0f);
      digital(kE, c.buttons[SDL_CONTROLLER_BUTTON_RIGHTSHOULDER] ? 1.0f : 0.0f);
      digital(kGrab, c.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] > kTriggerThreshold ? 1.0f : 0.0f);
      digital(kDive, c.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] > kTriggerThreshold ? 1.0f : 0.0f);
    }

    // Camera drag with the mouse and with camera fingers, in the same units.
    const float perPixel = kDragUnitsPerScreenHeight / std::max(1.0f, s.screen.y);
    Vec2 drag = s.camDragPending;
    TouchControls& t = s.touch;
    if (t.enabled()) {
      analog(kHorizontal, t.stickValue().x);
      analog(kVertical, t.stickValue().y);
      for (int b = 0; b < TouchControls::kButtonCount; ++b) {
        const auto button = static_cast<TouchControls::Button>(b);
        if (t.IsPressed(button)) digital(FindAxis(TouchControls::AxisName(button)), 1.0f);
      }
      drag += t.cameraDelta();
    }
    // A drag across the full screen height is worth kDragUnitsPerScreenHeight at any resolution.
    // Horizontal motion is measured against the height too, so equal distances count the same both
    // ways.
    for (int axis : {kMouseX, kHorizontal2}) s.axes[axis].camera += drag.x * perPixel;
    for (int axis : {kMouseY, kVerticle2}) s.axes[axis].camera += drag.y * perPixel;

    // Injected values join before smoothing: on camera axes they add to the motion, elsewhere they
    // compete as a digital input would.
    for (int i = 0; i < kAxisCount; ++i) {
      if (kAxes[i].kind == AxisKind::Camera)
        s.axes[i].camera += s.axes[i].injected;
      else
        digital(i, s.axes[i].injected);
    }
  }
  // Cleared even without focus, so an old drag cannot turn the camera in a later frame.
  s.camDragPending = {0, 0};

  for (int i = 0; i < kAxisCount; ++i) {
    const AxisDef& def = kAxes[i];
    AxisState& a = s.axes[i];
    float raw = 0, value = 0;
    if (def.kind == AxisKind::Camera) {
      raw = value = a.camera;
    } else {
      const float target = std::clamp(a.digital, -1.0f, 1.0f);
      // While a digital input is active the value moves towards it at sensitivity per second, and
      // it returns to rest at gravity per second. With a sensitivity of 3 and a dt of 0.02, a
      // frame moves it by 0.06.
      if (target != 0) {
        // On a snapping axis a reversal starts from zero: going from 0.8 to a target of -1 skips
        // the way back through 0.8.
        if (def.snap && a.smoothed * target < 0) a.smoothed = 0;
        a.smoothed = Math::MoveTowards(a.smoothed, target, def.sensitivity * dt);
      } else {
        a.smoothed = Math::MoveTowards(a.smoothed, 0, def.gravity * dt);
      }
      const float analogValue = std::clamp(a.analog, -1.0f, 1.0f);
      // Raw takes the unsmoothed target and value the smoothed one. The analog part is the same in
      // both, as a stick is already graded.
      raw = Strongest(target, analogValue);
      value = Strongest(a.smoothed, analogValue);
    }
    // An override replaces the result but leaves the smoothing running underneath. The focus check
    // comes after it, so an overridden axis also reads 0 while unfocused.
    if (a.overridden) raw = value = a.overrideValue;
    if (!s.focused) raw = value = 0;
    a.raw = raw;
    a.value = value;
    // The edges compare against the previous frame's held, so held is stored last. They follow
    // raw, not value, so releasing a key gives up at once while the smoothed value is still
    // falling.
    const bool held = raw != 0;
    a.down = held && !a.held;
    a.up = !held && a.held;
    a.held = held;
  }
}

class InputSystem : public FrameSystem {
 public:
  void BeginFrame() override {
    State& s = S();
    // Repeated each frame because the window may open later than the first one; it returns at once
    // when the work is done.
    EnsureControllers();
    // The window's drawable size, read every frame: touches arrive normalised to it.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      if (SDL_Window* w = SDL_GL_GetCurrentWindow()) UpdateScreenFromWindow(SDL_GetWindowID(w));
    }
    // The touch controls read this frame's pointers, and StepAxes reads the stick, buttons and
    // camera drag they produce, so these steps depend on their order.
    StepPointers();
    if (s.touch.enabled() && s.focused) {
      // The left mouse button works the on-screen controls like a finger.
      s.touch.Update(s.pointers, s.screen);
    } else {
      s.touch.Update({}, s.screen);
    }
    StepAxes(Time::unscaledDeltaTime());

    s.scroll = s.scrollPending;
    s.scrollPending = 0;
    s.text = std::move(s.textPending);
    // A moved-from string has unspecified contents, so it is emptied explicitly before new text is
    // appended.
    s.textPending.clear();
    for (int k = 0; k < static_cast<int>(Key::kCount); ++k) {
      KeyState& ks = s.keyState[k];
      // A pending press counts as held for this test, so a key pressed and released between two
      // frames still gives down for one frame. The stored held follows the device alone and stays
      // false for such a tap.
      const bool held = s.focused && (s.keyHeldDevice[k] || s.keyPressesPending[k] > 0);
      ks.down = held && !ks.held;
      ks.held = s.focused && s.keyHeldDevice[k];
      ks.presses = s.focused ? s.keyPressesPending[k] : 0;
      s.keyPressesPending[k] = 0;
    }

    // Saved before the new states are written, so a press or release shows as a difference between
    // the two. Slot 0 is the left mouse button or a finger, 1 the right button and 2 the middle.
    s.primaryPrev = s.primaryNow;
    const Pointer* primary = PrimaryPointer();
    s.primaryNow[0] = primary && primary->held();
    s.primaryNow[1] = s.focused && s.mouseHeld[1];
    s.primaryNow[2] = s.focused && s.mouseHeld[2];
  }

  // Replaces the whole state between runs, apart from what outlives a run. Losing the registered
  // flag would make Init subscribe OnEvent a second time, and each event would then be handled
  // twice. Controllers keep their handles but start with axes and buttons at rest.
  void Reset() override {
    State& s = S();
    const int pumpId = s.pumpId;
    const bool registered = s.registered;
    const bool controllersInitialised = s.controllersInitialised;
    std::map<SDL_JoystickID, ControllerState> controllers;
    for (auto& [id, c] : s.controllers)
      if (c.handle) controllers[id].handle = c.handle;  // open devices stay open across runs
    const Vec2 screen = s.screen;
    s = State();
    s.pumpId = pumpId;
    s.registered = registered;
    s.controllersInitialised = controllersInitialised;
    s.controllers = std::move(controllers);
    s.screen = screen;
    s.touch.SetScreenSize(screen);
  }
  // A finger down when the app left lifts where nobody hears it: everything is let go, as on losing the
  // focus; the app back in front has it again.
  void OnEnterBackground() override { Input::SetFocus(false); }
  void OnEnterForeground() override { Input::SetFocus(true); }
};
InputSystem gSystem;

// Hands out the state after making sure that input is registered, so a caller need not call Init
// first.
State& Ready() {
  Input::Init();
  return S();
}

}  // namespace input_detail

using namespace input_detail;

// Can be called repeatedly: adding a frame system that is already there has no effect, while the
// event subscription would double and is guarded by the flag.
void Input::Init() {
  State& s = S();
  FrameSystems::Add(&gSystem, 10);  // after the event pump (0)
  if (s.registered) return;
  s.registered = true;
  s.pumpId = EventPump::Subscribe(OnEvent, 10);
}

}  // namespace wobble
