#include "platform/input/event_pump.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <thread>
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

// SDL's application events must be answered before the call that raised them returns: iOS may suspend the
// process as soon as its delegate is done, before the frame reads the queue. Raised on the thread that pumps
// (SDL's UIKit layer does so inside the pump), they are dispatched at once and their queued copy is skipped;
// raised on another thread (Android's Java side), they wait for the frame as every other event does.
constexpr Uint32 kAppEvents[] = {SDL_APP_TERMINATING,         SDL_APP_LOWMEMORY,
                                 SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND,
                                 SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND};
std::array<int, std::size(kAppEvents)> gAnsweredEarly{};
std::thread::id gPumpThread;

int AppEventIndex(Uint32 type) {
  for (size_t i = 0; i < std::size(kAppEvents); ++i)
    if (kAppEvents[i] == type) return static_cast<int>(i);
  return -1;
}

int SDLCALL WatchAppEvents(void*, SDL_Event* event) {
  const int i = AppEventIndex(event->type);
  if (i >= 0 && std::this_thread::get_id() == gPumpThread) {
    ++gAnsweredEarly[i];
    Dispatch(*event);
  }
  return 0;
}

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
  gPumpThread = std::this_thread::get_id();
  // Shutting SDL's events down drops the watches; putting it back each frame costs next to nothing.
  SDL_DelEventWatch(WatchAppEvents, nullptr);
  SDL_AddEventWatch(WatchAppEvents, nullptr);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    const int i = AppEventIndex(event.type);
    if (i >= 0 && gAnsweredEarly[i] > 0) {
      --gAnsweredEarly[i];
      continue;
    }
    Dispatch(event);
  }
}

}  // namespace wobble::EventPump
