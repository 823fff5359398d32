#include "platform/runtime/app.hpp"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/input/event_pump.hpp"
#include "platform/runtime/frame_system.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/scheduler.hpp"
#include "platform/runtime/tasks.hpp"
#include "platform/runtime/time.hpp"

namespace wobble {
namespace {
App* gCurrent = nullptr;

struct SystemEntry {
  FrameSystem* system;
  int order;
};
std::vector<SystemEntry>& Systems() {
  static std::vector<SystemEntry> systems;
  return systems;
}

template <class Fn>
void ForEachSystem(Fn&& fn) {
  auto copy = Systems();
  for (auto& e : copy) fn(*e.system);
}

// In order, and systems that register while others reset (the scene's last notices may start a tween or
// touch the physics) are reset as well.
void ResetSystems() {
  std::vector<FrameSystem*> done;
  for (;;) {
    FrameSystem* next = nullptr;
    for (const SystemEntry& e : Systems())
      if (std::find(done.begin(), done.end(), e.system) == done.end()) {
        next = e.system;
        break;
      }
    if (!next) return;
    done.push_back(next);
    next->Reset();
  }
}

std::chrono::steady_clock::time_point gStart = std::chrono::steady_clock::now();

// What the system says about the app's place: phones send SDL's application events, desktops minimise and
// restore the window. The Will and Did pairs both count, whichever arrives; a phone may suspend the process
// between them.
void OnLifecycleEvent(const SDL_Event& e) {
  App* app = App::Current();
  if (!app) return;
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      app->EnterBackground();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      app->EnterForeground();
      break;
    case SDL_APP_TERMINATING:
      app->Quit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) app->EnterBackground();
      if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
        app->EnterForeground();
      break;
    default:
      break;
  }
}

}  // namespace

float Time::realtimeSinceStartup() {
  if (virtualClock_) return static_cast<float>(unscaledTime_);
  return std::chrono::duration<float>(std::chrono::steady_clock::now() - gStart).count();
}

namespace FrameSystems {
void Add(FrameSystem* system, int order) {
  auto& s = Systems();
  for (auto& e : s)
    if (e.system == system) return;
  s.push_back({system, order});
  std::stable_sort(s.begin(), s.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
}
void Remove(FrameSystem* system) {
  auto& s = Systems();
  s.erase(std::remove_if(s.begin(), s.end(), [&](const auto& e) { return e.system == system; }), s.end());
}
}  // namespace FrameSystems

App::App(AppOptions options) : options_(options) {
#if defined(__GLIBC__)
  // glibc gives each thread that allocates its own heap arena: what a template load on a worker frees stays
  // resident beside the main heap, so the heaviest level loaded raises the process's memory for good (5 MB
  // for the hexagon round). The game's few workers share the main arena instead.
  mallopt(M_ARENA_MAX, 1);
#endif
  if (gCurrent) Logger::Info("a second App replaces the first");
  gCurrent = this;
  ResetSystems();
  Time::Reset();
  Time::virtualClock_ = options.virtualClock;
  gStart = std::chrono::steady_clock::now();
  lifecycleListener_ = EventPump::Subscribe(OnLifecycleEvent, 0);
}

App::~App() {
  EventPump::Unsubscribe(lifecycleListener_);
  ResetSystems();
  MainThread::Pump();
  Time::Reset();
  if (gCurrent == this) gCurrent = nullptr;
}

App* App::Current() {
  return gCurrent;
}

void App::Step(float dt) {
  dt = std::max(0.0f, dt);
  Time::frameCount_++;
  Time::unscaledDeltaTime_ = dt;
  Time::unscaledTime_ += dt;
  Time::deltaTime_ = std::min(dt, Time::kMaximumDeltaTime) * Time::timeScale_;
  Time::time_ += Time::deltaTime_;

  MainThread::Pump();
  ForEachSystem([](FrameSystem& s) { s.BeginFrame(); });
  ForEachSystem([](FrameSystem& s) { s.RunPendingStarts(); });

  // Fixed steps: as many as the scaled time owes, none while the time scale is 0.
  accumulator_ += Time::deltaTime_;
  constexpr double kStep = Time::kFixedDeltaTime;
  while (accumulator_ >= kStep - 1e-7) {
    accumulator_ -= kStep;
    Time::inFixedStep_ = true;
    Time::fixedTime_ += kStep;
    Time::fixedStepCount_++;
    ForEachSystem([](FrameSystem& s) { s.FixedUpdate(); });
    ForEachSystem([](FrameSystem& s) { s.PhysicsStep(Time::kFixedDeltaTime); });
    Scheduler::RunRoutines(RoutineWait::kFixedUpdate);
    Time::inFixedStep_ = false;
  }
  if (accumulator_ < 0) accumulator_ = 0;
  Time::fixedStepFraction_ = static_cast<float>(std::min(1.0, accumulator_ / kStep));

  ForEachSystem([](FrameSystem& s) { s.RunPendingStarts(); });
  ForEachSystem([](FrameSystem& s) { s.Update(); });
  Scheduler::RunRoutines(RoutineWait::kSeconds);
  Scheduler::RunInvokes();
  const float delta = Time::deltaTime_, unscaled = Time::unscaledDeltaTime_;
  ForEachSystem([&](FrameSystem& s) { s.AfterUpdate(delta, unscaled); });
  ForEachSystem([](FrameSystem& s) { s.LateUpdate(); });
  ForEachSystem([](FrameSystem& s) { s.Draw(); });
  Scheduler::RunRoutines(RoutineWait::kEndOfFrame);
  ForEachSystem([](FrameSystem& s) { s.EndFrame(); });
}

void App::Quit() {
  if (quit_) return;
  quit_ = true;
  ForEachSystem([](FrameSystem& s) { s.OnQuit(); });
}

void App::EnterBackground() {
  if (background_) return;
  background_ = true;
  ++backgroundVisits_;
  Logger::Info("app: in the background");
  ForEachSystem([](FrameSystem& s) { s.OnEnterBackground(); });
}

void App::EnterForeground() {
  if (!background_) return;
  background_ = false;
  Logger::Info("app: back in the foreground");
  ForEachSystem([](FrameSystem& s) { s.OnEnterForeground(); });
}

bool App::InBackground() {
  return gCurrent && gCurrent->background_;
}

uint64_t App::BackgroundVisits() {
  return gCurrent ? gCurrent->backgroundVisits_ : 0;
}

void App::Run(int64_t maxFrames) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (int64_t frame = 0; !quit_ && (maxFrames < 0 || frame < maxFrames); ++frame) {
    const int fps = Time::targetFrameRate();
    if (options_.virtualClock) {
      Step(1.0f / static_cast<float>(fps > 0 ? fps : 60));
      continue;
    }
    const auto start = Clock::now();
    Step(std::chrono::duration<float>(start - last).count());
    last = start;
    if (fps > 0) std::this_thread::sleep_until(start + std::chrono::duration<double>(1.0 / fps));
  }
}

}  // namespace wobble
