#include "platform/ui/navigation.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/input/event_pump.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/text_field.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble::ui {
namespace {

struct State {
  Ref<SceneObject> focused;
  bool listening = false;
  // The stick moves the focus once per push: it must come back near the middle before the next move.
  bool stickHeldX = false, stickHeldY = false;
  bool keyWasEditing = false;  // a field was being edited when the current key came
};
State& S() {
  static State s;
  return s;
}

struct Candidate {
  Selectable* selectable;
  Vec2 centre;    // screen pixels
  float row = 0;  // the centre height of its row's top element
};

bool IsAncestorOrSelf(const SceneObject* ancestor, const SceneObject* o) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

std::vector<Candidate> Gather() {
  std::vector<VisitedGraphic> graphics;
  UiSystem::CollectGraphics(graphics);
  std::vector<Candidate> out;
  for (const VisitedGraphic& v : graphics) {
    SceneObject* o = v.graphic->gameObject();
    auto* s = o->GetComponent<Selectable>();
    if (!s || !s->navigable || !s->isActiveAndEnabled() || !s->IsInteractable()) continue;
    if (std::any_of(out.begin(), out.end(), [&](const Candidate& c) { return c.selectable == s; })) continue;
    const auto* rt = o->GetComponent<RectTransform>();
    if (!rt) continue;
    const Vec2 centre = Vec2(v.toScreen * Vec4(rt->rect().center(), 0, 1));
    // Reachable only where a tap would land on it: hidden, clipped and covered elements are left out.
    if (!IsAncestorOrSelf(o, EventSystem::Raycast(centre))) continue;
    out.push_back({s, centre});
  }
  // Reading order: rows from the top (centres within 24 px of a row's first are on it), left to right.
  std::sort(out.begin(), out.end(),
            [](const Candidate& a, const Candidate& b) { return a.centre.y > b.centre.y; });
  for (size_t i = 0, top = 0; i < out.size(); ++i) {
    if (out[top].centre.y - out[i].centre.y > 24) top = i;
    out[i].row = out[top].centre.y;
  }
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
    return a.row != b.row ? a.row > b.row : a.centre.x < b.centre.x;
  });
  return out;
}

const Candidate* Find(const std::vector<Candidate>& all, const SceneObject* o) {
  for (const Candidate& c : all)
    if (c.selectable->gameObject() == o) return &c;
  return nullptr;
}

const Candidate* First(const std::vector<Candidate>& all) {
  for (const Candidate& c : all)
    if (c.selectable->focusFirst) return &c;
  return all.empty() ? nullptr : &all.front();
}

// The nearest element on the side the move points to; elements far off the line count as farther.
const Candidate* Toward(const std::vector<Candidate>& all, const Candidate& from, Vec2 dir) {
  const Candidate* best = nullptr;
  float bestScore = 0;
  for (const Candidate& c : all) {
    if (&c == &from) continue;
    const Vec2 d = c.centre - from.centre;
    const float along = glm::dot(d, dir);
    if (along <= 1) continue;
    const float across = std::abs(dir.x != 0 ? d.y : d.x);
    const float score = along + 2.5f * across;
    if (!best || score < bestScore) best = &c, bestScore = score;
  }
  return best;
}

void FocusOn(const Candidate* c) {
  S().focused = c ? c->selectable->gameObject() : nullptr;
}

void OnStick(bool& held, float value, NavMove negative, NavMove positive) {
  if (held) {
    held = std::abs(value) > 0.3f;
    return;
  }
  if (std::abs(value) < 0.6f) return;
  held = true;
  Navigation::Move(value < 0 ? negative : positive);
}

void OnSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
      Navigation::Clear();
      return;
    case SDL_KEYDOWN: {
      // An edited field takes its own keys (Enter ends the edit; it must not start it again here).
      if (S().keyWasEditing) return;
      const SDL_Keycode k = e.key.keysym.sym;
      const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      if (k == SDLK_UP) Navigation::Move(NavMove::Up);
      if (k == SDLK_DOWN) Navigation::Move(NavMove::Down);
      if (k == SDLK_LEFT) Navigation::Move(NavMove::Left);
      if (k == SDLK_RIGHT) Navigation::Move(NavMove::Right);
      if (k == SDLK_TAB) Navigation::Move(shift ? NavMove::Previous : NavMove::Next);
      if ((k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE) && !e.key.repeat) Navigation::Submit();
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          Navigation::Move(NavMove::Up);
          return;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          Navigation::Move(NavMove::Down);
          return;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          Navigation::Move(NavMove::Left);
          return;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          Navigation::Move(NavMove::Right);
          return;
        case SDL_CONTROLLER_BUTTON_A:
          Navigation::Submit();
          return;
        case SDL_CONTROLLER_BUTTON_B:
          BackKey::Press();
          return;
        default:
          return;
      }
    case SDL_CONTROLLERAXISMOTION: {
      const float v = e.caxis.value / 32767.0f;
      // Screen y grows upward; the stick's y grows downward.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        OnStick(S().stickHeldX, v, NavMove::Left, NavMove::Right);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) OnStick(S().stickHeldY, v, NavMove::Up, NavMove::Down);
      return;
    }
    default:
      return;
  }
}

}  // namespace

namespace Navigation {

bool Move(NavMove move) {
  const std::vector<Candidate> all = Gather();
  const Candidate* from = Find(all, S().focused.get());
  if (!from) {
    FocusOn(First(all));
    return S().focused.get() != nullptr;
  }
  const Candidate* to = nullptr;
  const size_t i = static_cast<size_t>(from - all.data());
  switch (move) {
    case NavMove::Up:
      to = Toward(all, *from, {0, 1});
      break;
    case NavMove::Down:
      to = Toward(all, *from, {0, -1});
      break;
    case NavMove::Left:
      to = Toward(all, *from, {-1, 0});
      break;
    case NavMove::Right:
      to = Toward(all, *from, {1, 0});
      break;
    case NavMove::Next:
      to = &all[(i + 1) % all.size()];
      break;
    case NavMove::Previous:
      to = &all[(i + all.size() - 1) % all.size()];
      break;
  }
  if (to) FocusOn(to);
  return true;
}

bool Submit() {
  const std::vector<Candidate> all = Gather();
  const Candidate* focused = Find(all, S().focused.get());
  if (!focused) {
    FocusOn(First(all));
    return false;
  }
  Selectable* s = focused->selectable;
  if (auto* field = dynamic_cast<TextField*>(s)) {
    EventSystem::SetSelected(field->gameObject());
    return true;
  }
  if (auto* button = dynamic_cast<Button*>(s)) {
    button->Click();
    return true;
  }
  return false;
}

Selectable* Focused() {
  SceneObject* o = S().focused.get();
  return o ? o->GetComponent<Selectable>() : nullptr;
}

bool Shows(const SceneObject* object) {
  return object && S().focused.get() == object;
}

std::vector<Selectable*> Candidates() {
  std::vector<Selectable*> out;
  for (const Candidate& c : Gather()) out.push_back(c.selectable);
  return out;
}

void Clear() {
  S().focused = nullptr;
}

void EnsureListening() {
  State& s = S();
  if (s.listening) return;
  s.listening = true;
  // After the UI's own listener (20), so a field that this Enter starts editing does not take it too; the
  // field's state is read before that listener (17), so an Enter that ends an edit is the field's alone.
  EventPump::Subscribe(
      [](const SDL_Event& e) {
        if (e.type == SDL_KEYDOWN) S().keyWasEditing = TextField::AnyEditing();
      },
      17);
  EventPump::Subscribe(OnSdlEvent, 25);
}

}  // namespace Navigation
}  // namespace wobble::ui
