#include "platform/input/event_pump.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "platform/runtime/frame_system.hpp"

namespace wobble::EventPump {
namespace {

struct Entry {
  int id;
  int order;
  Listener listener;
};

std::vector<Entry>& Listeners() {
  static std::vector<Entry> listeners;
  return listeners;
}
int gNextId = 1;

class PumpSystem : public FrameSystem {
 public:
  void BeginFrame() override { Pump(); }
};
PumpSystem gSystem;

// FrameSystems::Add ignores a system already there, so this is cheap to repeat.
void EnsureRegistered() {
  FrameSystems::Add(&gSystem, 0);
}

}  // namespace

int Subscribe(Listener listener, int order) {
  EnsureRegistered();
  auto& l = Listeners();
  const int id = gNextId++;
  l.push_back({id, order, std::move(listener)});
  std::stable_sort(l.begin(), l.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  return id;
}

void Unsubscribe(int id) {
  auto& l = Listeners();
  l.erase(std::remove_if(l.begin(), l.end(), [&](const Entry& e) { return e.id == id; }), l.end());
}

void Dispatch(const SDL_Event& event) {
  auto copy = Listeners();  // a listener may subscribe or unsubscribe
  for (auto& e : copy)
    if (e.listener) e.listener(event);
}

void Pump() {
  if (!SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK)) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) Dispatch(event);
}

}  // namespace wobble::EventPump
