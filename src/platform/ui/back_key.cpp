/*
 * Keeps two lists in one shared state, enabled panels and added handlers, and picks from them who
 * gets a Back press. Panels join in OnEnable and leave in OnDisable; handlers come and go through
 * AddHandler and RemoveHandler. The first of either installs the key listener, which calls Press.
 * Entries hold Refs, so Press sweeps out the dead ones before it chooses.
 */
#include "platform/ui/back_key.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/input/event_pump.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/text_field.hpp"

namespace wobble::ui {
namespace {

struct OpenPanel {
  Ref<BackPanel> panel;
  uint64_t shownAt;
};

struct Handler {
  int id;
  Ref<Component> owner;
  std::function<bool()> fn;
};

struct State {
  std::vector<OpenPanel> panels;
  std::vector<Handler> handlers;
  uint64_t shown = 0;
  int nextId = 1;
  bool listening = false;
};

State& S() {
  static State s;
  return s;
}

void Listen() {
  State& s = S();
  if (s.listening) return;
  s.listening = true;
  // Ahead of the UI's listener (20): a field this very press is about to leave still counts as edited.
  EventPump::Subscribe(
      [](const SDL_Event& e) {
        // Key repeats are dropped, so holding the key down counts as one press and cannot close a
        // stack of panels.
        if (e.type != SDL_KEYDOWN || e.key.repeat) return;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
          BackKey::Press();
      },
      15);
}

BackPanel* TopPanel() {
  auto& panels = S().panels;
  std::erase_if(panels, [](const OpenPanel& p) { return !p.panel; });
  BackPanel* top = nullptr;
  int topOrder = 0;
  uint64_t topShownAt = 0;
  for (const OpenPanel& p : panels) {
    if (!p.panel->isActiveAndEnabled()) continue;
    const int order = p.panel->canvasOrder();
    // With orders 0, 10 and 10 shown as 7th, 3rd and 5th, the last one wins: order decides first,
    // then the later showing. Testing for no top yet lets a panel with a negative order win too.
    if (!top || order > topOrder || (order == topOrder && p.shownAt > topShownAt)) {
      top = p.panel.get();
      topOrder = order;
      topShownAt = p.shownAt;
    }
  }
  return top;
}

}  // namespace

void BackPanel::OnEnable() {
  Listen();
  State& s = S();
  // The panel's old entry goes first, so it is listed once and showing it again ranks it as the
  // newest.
  std::erase_if(s.panels, [this](const OpenPanel& p) { return !p.panel || p.panel.get() == this; });
  s.panels.push_back({this, ++s.shown});
}

void BackPanel::OnDisable() {
  std::erase_if(S().panels, [this](const OpenPanel& p) { return !p.panel || p.panel.get() == this; });
}

void BackPanel::Back() {
  if (blocksBack) return;
  if (onBack) {
    const std::function<void()> run = onBack;  // it may destroy the panel
    run();
    return;
  }
  if (SceneObject* o = gameObject()) o->SetActive(false);
}

int BackPanel::canvasOrder() const {
  int order = 0;
  // Each canvas found further up overwrites the last, so a panel in a canvas of order 5 nested in
  // a root of order 2 gets 2.
  for (const SceneObject* o = gameObject(); o; o = o->parent())
    if (const Canvas* c = o->GetComponent<Canvas>()) order = c->sortOrder;
  return order;
}

namespace BackKey {

int AddHandler(Component* owner, std::function<bool()> handler) {
  Listen();
  State& s = S();
  const int id = s.nextId++;
  s.handlers.push_back({id, owner, std::move(handler)});
  return id;
}

void RemoveHandler(int id) {
  std::erase_if(S().handlers, [id](const Handler& h) { return h.id == id; });
}

bool Press() {
  if (TextField::AnyEditing()) return false;
  if (BackPanel* top = TopPanel()) {
    // A panel that blocks also ends the press here, so the handlers below do not run.
    top->Back();
    return true;
  }
  State& s = S();
  std::erase_if(s.handlers, [](const Handler& h) { return !h.owner; });
  const std::vector<Handler> handlers = s.handlers;  // a handler may add or remove others
  // The owner is tested again for each entry, since a handler that ran just before may have
  // destroyed it.
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
    if (it->owner && it->fn && it->fn()) return true;
  return false;
}

}  // namespace BackKey

WOBBLE_REGISTER_COMPONENT(BackPanel, WOBBLE_FIELD(blocksBack))

}  // namespace wobble::ui
