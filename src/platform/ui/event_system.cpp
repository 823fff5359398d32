/*
 * Turns SDL mouse, finger, wheel, text and key events into calls on the handler components of
 * scene objects. Positions become screen pixels with the origin at the bottom left; Route then
 * finds the pointer's stored state and runs Down, Move or Up, which hit-test with Raycast and call
 * the handlers. Text and keys skip the hit test and go to the selected object. The Inject
 * functions enter the same paths without an SDL event. Objects are remembered through Refs between
 * events, since handlers may destroy them.
 */
#include "platform/ui/event_system.hpp"

#include <SDL2/SDL.h>

#include <map>
#include <vector>

#include "platform/input/event_pump.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/navigation.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble::ui {
namespace {

struct State {
  // Kept per pointer id between events. Adding a pointer to a map does not move the others, so the
  // reference Route holds survives a handler that injects another pointer.
  std::map<int, PointerEventData> pointers;
  Ref<SceneObject> selected;
  float dragThreshold = 10;
  int listener = 0;
  std::map<SDL_FingerID, int> fingers;
  Vec2 mouse{0};
};
State& S() {
  static State s;
  return s;
}

template <class H>
bool HasHandler(const SceneObject& o) {
  for (const auto& c : o.components())
    if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

template <class H>
SceneObject* FindHandler(SceneObject* o) {
  for (; o; o = o->parent())
    if (HasHandler<H>(*o)) return o;
  return nullptr;
}

// Calls fn on every live handler component of the object (a handler may destroy or disable others).
template <class H, class Fn>
bool Execute(SceneObject* o, Fn&& fn) {
  if (!o) return false;
  // The targets are gathered as Refs before the first call, and neither the object nor its
  // component list is read afterwards. A component destroyed or disabled by an earlier handler is
  // skipped when its turn comes. The result is true only if some handler ran.
  std::vector<Ref<Component>> targets;
  for (const auto& c : o->components())
    if (dynamic_cast<H*>(c.get())) targets.push_back(c.get());
  bool any = false;
  for (auto& t : targets) {
    Component* c = t.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    fn(*dynamic_cast<H*>(c));
    any = true;
  }
  return any;
}

// Only the nearest object with a live handler is called, starting at the given one; objects above
// it do not hear the event.
template <class H, class Fn>
SceneObject* ExecuteHierarchy(SceneObject* start, Fn&& fn) {
  SceneObject* o = FindHandler<H>(start);
  if (o) Execute<H>(o, fn);
  return o;
}

bool IsAncestorOrSelf(const SceneObject* ancestor, const SceneObject* o) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// Moving from C in A/B/C to D in A/D finds A as the common ancestor: C and B exit, innermost
// first, then D enters, and A hears nothing. With no new target, the exits run all the way to the
// root.
void UpdateEnter(PointerEventData& p, SceneObject* target) {
  SceneObject* old = p.pointerEnter.get();
  if (old == target) return;
  // Exit from the old element up to (not including) the first ancestor shared with the new one.
  SceneObject* common = nullptr;
  for (SceneObject* o = old; o; o = o->parent())
    if (target && IsAncestorOrSelf(o, target)) {
      common = o;
      break;
    }
  for (SceneObject* o = old; o && o != common; o = o->parent())
    Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(p); });
  // Set between the two loops, so exit handlers still see the old element in the event data and
  // enter handlers see the new one.
  p.pointerEnter = target;
  for (SceneObject* o = target; o && o != common; o = o->parent())
    Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p); });
}

void Down(PointerEventData& p, Vec2 position) {
  p.delta = Vec2(0);
  p.position = p.pressPosition = position;
  p.pressed = true;
  p.eligibleForClick = true;
  p.dragging = false;
  // Reset on each press; while it is false, Move begins the drag at the first movement, whatever
  // the distance.
  p.useDragThreshold = true;
  Navigation::Clear();  // a press is not a key: the focus frame would only be in the way
  SceneObject* target = EventSystem::Raycast(position);
  UpdateEnter(p, target);
  // A press elsewhere ends the selection (a text field's editing) unless the new element selects itself.
  if (FindHandler<ISelectHandler>(target) != S().selected.get()) EventSystem::SetSelected(nullptr);
  SceneObject* press = ExecuteHierarchy<IPointerDownHandler>(target, [&](auto& h) { h.OnPointerDown(p); });
  // An element that handles clicks but not presses is still remembered, because Up clicks only the
  // element stored here.
  if (!press) press = FindHandler<IPointerClickHandler>(target);
  p.pointerPress = press;
  p.rawPointerPress = target;
  // The drag may belong to another object than the press, such as a scrolling list around a
  // button; Move settles which of them keeps the pointer.
  p.pointerDrag = FindHandler<IDragHandler>(target);
  if (p.pointerDrag)
    Execute<IInitializePotentialDragHandler>(p.pointerDrag.get(),
                                             [&](auto& h) { h.OnInitializePotentialDrag(p); });
}

void Move(PointerEventData& p, Vec2 position) {
  p.delta = position - p.position;
  p.position = position;
  if (!p.pressed) {
    UpdateEnter(p, EventSystem::Raycast(position));
    return;
  }
  UpdateEnter(p, EventSystem::Raycast(position));
  if (SceneObject* drag = p.pointerDrag.get()) {
    // With the default threshold of 10, a press at (100, 100) starts dragging at (106, 108),
    // exactly 10 pixels away. The distance is measured from the press, so slow movement adds up.
    if (!p.dragging &&
        (!p.useDragThreshold || glm::length(position - p.pressPosition) >= EventSystem::dragThreshold())) {
      p.dragging = true;
      Execute<IBeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(p); });
      // A drag taken by another element than the press cancels the press (no click).
      if (p.pointerPress.get() != drag) {
        // The pressed element gets its release now; clearing pointerPress below keeps Up from
        // sending a second one.
        Execute<IPointerUpHandler>(p.pointerPress.get(), [&](auto& h) { h.OnPointerUp(p); });
        p.eligibleForClick = false;
        p.pointerPress = nullptr;
        p.rawPointerPress = nullptr;
      }
    }
    // Asked again because the begin handler may have destroyed the dragged object. The first
    // OnDrag comes in the same move as OnBeginDrag.
    if (p.dragging && p.pointerDrag)
      Execute<IDragHandler>(p.pointerDrag.get(), [&](auto& h) { h.OnDrag(p); });
  }
}

void Up(PointerEventData& p, Vec2 position, bool touch) {
  if (!p.pressed) return;
  p.delta = position - p.position;
  p.position = position;
  SceneObject* target = EventSystem::Raycast(position);
  UpdateEnter(p, target);
  SceneObject* press = p.pointerPress.get();
  Execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(p); });
  // The release must land on the pressed element or on a child whose nearest click handler is that
  // element; sliding off before letting go gives no click. A drag by the pressed element itself
  // leaves the click possible.
  if (press && p.eligibleForClick && FindHandler<IPointerClickHandler>(target) == press)
    Execute<IPointerClickHandler>(press, [&](auto& h) { h.OnPointerClick(p); });
  if (p.dragging && p.pointerDrag)
    Execute<IEndDragHandler>(p.pointerDrag.get(), [&](auto& h) { h.OnEndDrag(p); });
  // Cleared only after the release, click and end-drag handlers have run, so they can still read
  // the press and drag state.
  p.pressed = false;
  p.dragging = false;
  p.eligibleForClick = false;
  p.pointerPress = nullptr;
  p.rawPointerPress = nullptr;
  p.pointerDrag = nullptr;
  // A lifted finger hovers over nothing, so the elements under it get their exit calls; the mouse
  // stays where it is.
  if (touch) UpdateEnter(p, nullptr);
}

void Route(PointerAction action, Vec2 position, int id, bool touch) {
  PointerEventData& p = S().pointers[id];
  p.pointerId = id;
  switch (action) {
    case PointerAction::Down:
      // A second press without a release first ends the old one at its last position, so its
      // handlers get their release before the new press starts.
      if (p.pressed) Up(p, p.position, touch);
      Down(p, position);
      break;
    case PointerAction::Move:
      Move(p, position);
      break;
    case PointerAction::Up:
      Up(p, position, touch);
      break;
  }
}

Vec2 FromWindow(float x, float y) {
  const UiSurface s = UiSystem::Surface();
  // Window points count down from the top: with 2 pixels per point and a height of 1600, (100, 50)
  // becomes (200, 1500).
  return Vec2(x * s.pixelsPerPoint, s.height - y * s.pixelsPerPoint);
}

Vec2 FromTouch(float x, float y) {
  const UiSurface s = UiSystem::Surface();
  // Finger positions are fractions of the surface, so (0.25, 0.25) on 2400x1080 becomes (600,
  // 810).
  return Vec2(x * s.width, (1 - y) * s.height);
}

void OnSdlEvent(const SDL_Event& e) {
  State& s = S();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches arrive as fingers too; the mouse copies of them are ignored.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      // Stored as well as routed, because wheel events are sent to the last known mouse position.
      s.mouse = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      Route(e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up, s.mouse,
            EventSystem::kMousePointer, false);
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      s.mouse = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      Route(PointerAction::Move, s.mouse, EventSystem::kMousePointer, false);
      return;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      EventSystem::InjectScroll(s.mouse, Vec2(e.wheel.preciseX, e.wheel.preciseY));
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      auto it = s.fingers.find(e.tfinger.fingerId);
      if (it == s.fingers.end()) {
        // A move or release of a finger with no recorded press is ignored, as happens to fingers
        // still down when Reset clears the table.
        if (e.type != SDL_FINGERDOWN) return;
        int id = 1;
        // Finds the lowest free id from 1 up: with 1 and 3 in use, the second round stops at 2.
        for (bool taken = true; taken; ++id) {
          taken = false;
          for (const auto& [finger, used] : s.fingers) taken = taken || used == id;
          if (!taken) break;
        }
        it = s.fingers.emplace(e.tfinger.fingerId, id).first;
      }
      const int id = it->second;
      const Vec2 at = FromTouch(e.tfinger.x, e.tfinger.y);
      const PointerAction action = e.type == SDL_FINGERDOWN ? PointerAction::Down
                                   : e.type == SDL_FINGERUP ? PointerAction::Up
                                                            : PointerAction::Move;
      // The id was copied out above, as erasing ends the iterator. The finger is forgotten before
      // its handlers run, and its id is free for the next one.
      if (action == PointerAction::Up) s.fingers.erase(it);
      Route(action, at, id, true);
      return;
    }
    case SDL_TEXTINPUT:
      EventSystem::InjectText(e.text.text);
      return;
    case SDL_KEYDOWN: {
      const SDL_Keycode k = e.key.keysym.sym;
      const bool ctrl = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
      // Paste works with Ctrl or the GUI key (Cmd on a Mac), and arrives as ordinary text input.
      // SDL hands over the clipboard string, so it has to be freed with SDL_free.
      if (ctrl && k == SDLK_v && S().selected) {
        if (char* clip = SDL_GetClipboardText()) {
          EventSystem::InjectText(clip);
          SDL_free(clip);
        }
        return;
      }
      struct Map {
        SDL_Keycode sdl;
        UiKey key;
      };
      static constexpr Map kKeys[] = {
          {SDLK_BACKSPACE, UiKey::Backspace}, {SDLK_DELETE, UiKey::Delete},   {SDLK_LEFT, UiKey::Left},
          {SDLK_RIGHT, UiKey::Right},         {SDLK_HOME, UiKey::Home},       {SDLK_END, UiKey::End},
          {SDLK_RETURN, UiKey::Submit},       {SDLK_KP_ENTER, UiKey::Submit}, {SDLK_ESCAPE, UiKey::Cancel},
          {SDLK_AC_BACK, UiKey::Cancel},
      };
      // Key repeats are not filtered here, so a held Backspace or arrow key reaches the selected
      // object again and again.
      for (const auto& m : kKeys)
        if (m.sdl == k) EventSystem::InjectKey(m.key);
      return;
    }
    default:
      return;
  }
}

}  // namespace

void EventSystem::InjectPointer(PointerAction action, Vec2 position, int pointerId) {
  // Every id other than the mouse's counts as a touch, so its hover ends with the release.
  Route(action, position, pointerId, pointerId != kMousePointer);
}

void EventSystem::InjectScroll(Vec2 position, Vec2 delta) {
  // A fresh event is used, so scrolling leaves the stored press and drag state alone.
  PointerEventData p;
  p.position = position;
  p.scrollDelta = delta;
  SceneObject* target = Raycast(position);
  ExecuteHierarchy<IScrollHandler>(target, [&](auto& h) { h.OnScroll(p); });
}

void EventSystem::InjectText(std::string_view utf8) {
  SceneObject* o = S().selected.get();
  if (!o || utf8.empty()) return;
  Execute<ITextInputHandler>(o, [&](auto& h) { h.OnTextInput(utf8); });
}

void EventSystem::InjectKey(UiKey key) {
  SceneObject* o = S().selected.get();
  if (!o) return;
  Execute<ITextInputHandler>(o, [&](auto& h) { h.OnKey(key); });
}

SceneObject* EventSystem::Raycast(Vec2 position) {
  std::vector<VisitedGraphic> graphics;
  UiSystem::CollectGraphics(graphics);
  // Goes from the last collected graphic to the first and stops at the first hit. The point is
  // tested against the clip rectangle in screen pixels, edges included, then taken through the
  // inverse matrix for the graphic's own HitTest. The hit object may have no handlers itself;
  // callers search upwards from it.
  for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
    const VisitedGraphic& v = *it;
    if (!v.graphic->raycastTarget || !v.blocksRaycasts) continue;
    if (position.x < v.clip.x || position.y < v.clip.y || position.x > v.clip.z || position.y > v.clip.w)
      continue;
    const Vec4 local = glm::inverse(v.toScreen) * Vec4(position, 0, 1);
    if (v.graphic->HitTest(Vec2(local))) return v.graphic->gameObject();
  }
  return nullptr;
}

bool EventSystem::IsPointerOverUi(int pointerId) {
  auto it = S().pointers.find(pointerId);
  if (it == S().pointers.end()) return false;
  // A press or drag that began on the UI still counts after the pointer has left it.
  return it->second.pointerEnter || it->second.pointerPress || it->second.pointerDrag;
}

const PointerEventData* EventSystem::Pointer(int pointerId) {
  auto it = S().pointers.find(pointerId);
  // Points into the map, so it holds until Reset clears the pointers.
  return it == S().pointers.end() ? nullptr : &it->second;
}

SceneObject* EventSystem::selected() {
  return S().selected.get();
}

void EventSystem::SetSelected(SceneObject* object) {
  State& s = S();
  if (s.selected.get() == object) return;
  Ref<SceneObject> old = s.selected;
  // Changed before any handler runs, so OnDeselect already sees the new selection. If that handler
  // selects something else or destroys the object, the test below skips the outdated OnSelect.
  s.selected = object;
  if (old) Execute<IDeselectHandler>(old.get(), [](auto& h) { h.OnDeselect(); });
  if (object && s.selected.get() == object) Execute<ISelectHandler>(object, [](auto& h) { h.OnSelect(); });
}

float EventSystem::dragThreshold() {
  return S().dragThreshold;
}

void EventSystem::SetDragThreshold(float pixels) {
  // At 0, the first move after a press starts the drag.
  S().dragThreshold = std::max(0.0f, pixels);
}

void EventSystem::EnsureListening() {
  if (S().listener == 0) S().listener = EventPump::Subscribe(OnSdlEvent, 20);
  Navigation::EnsureListening();
}

// Drops all pointers and the selection without calling exit, release or deselect handlers; the
// event subscription and drag threshold stay.
void EventSystem::Reset() {
  State& s = S();
  s.pointers.clear();
  s.fingers.clear();
  s.selected = nullptr;
  Navigation::Clear();
}

}  // namespace wobble::ui
