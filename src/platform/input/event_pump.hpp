#pragma once
// One reader of SDL's event queue per frame, handing each event to the layers that care (window, input, UI).
// Include only from .cpp files: it brings in SDL's event header.
#include <functional>

#include <SDL2/SDL_events.h>

namespace wobble::EventPump {

using Listener = std::function<void(const SDL_Event&)>;

// Lower order hears an event first.
int Subscribe(Listener listener, int order);
void Unsubscribe(int id);

// Polls SDL's queue (when SDL's video or game controller subsystem is up) and dispatches every event.
// Runs at the start of each frame as the first frame system.
void Pump();
// Dispatches an event as if SDL had delivered it (tests, synthetic events).
void Dispatch(const SDL_Event& event);

}  // namespace wobble::EventPump
