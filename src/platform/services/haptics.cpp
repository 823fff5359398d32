#include "platform/services/haptics.hpp"

#include <SDL2/SDL.h>

#include <string>

#include "platform/runtime/logger.hpp"

namespace wobble::DeviceHaptics {
namespace {

constexpr size_t kMaxRequests = 4096;
// Both motors at three quarters: a firm tap rather than a buzz, for the short durations the game asks.
constexpr Uint16 kStrength = 0xC000;

struct State {
  std::deque<HapticRequest> requests;
  // The controller we opened and hold (so its rumble is not cut when others close it), by instance id:
  // a raw handle would dangle once the subsystem shuts down and frees every controller.
  SDL_JoystickID held = -1;
};

State& S() {
  static State s;
  return s;
}

SDL_GameController* FindRumbler() {
  State& s = S();
  if (s.held >= 0) {
    SDL_GameController* c = SDL_GameControllerFromInstanceID(s.held);
    if (c && SDL_GameControllerGetAttached(c) && SDL_GameControllerHasRumble(c)) return c;
    if (c) SDL_GameControllerClose(c);  // unplugged: give back our reference
    s.held = -1;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) continue;
    if (SDL_GameControllerHasRumble(c)) {
      s.held = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      return c;
    }
    SDL_GameControllerClose(c);
  }
  return nullptr;
}

void Record(int milliseconds, bool delivered) {
  auto& r = S().requests;
  r.push_back({milliseconds, delivered});
  while (r.size() > kMaxRequests) r.pop_front();
}

}  // namespace

void Vibrate(int milliseconds) {
  if (milliseconds <= 0) {
    Logger::Info("haptics: vibration of " + std::to_string(milliseconds) + " ms refused");
    return;
  }
  bool delivered = false;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    if (SDL_GameController* c = FindRumbler())
      delivered = SDL_GameControllerRumble(c, kStrength, kStrength, static_cast<Uint32>(milliseconds)) == 0;
  } else {
    S().held = -1;  // the subsystem went down and closed everything
  }
  Record(milliseconds, delivered);
}

const std::deque<HapticRequest>& Requests() {
  return S().requests;
}

void ClearRequests() {
  S().requests.clear();
}

}  // namespace wobble::DeviceHaptics
