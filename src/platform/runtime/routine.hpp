#pragma once
// Timed routines as C++20 coroutines:
//   Routine Podium() { co_await WaitForSeconds(0.2f); ... co_await OtherRoutine(); }
// started with Component::StartCoroutine (or Routines::Start for engine-level work). A routine runs from its
// start to its first wait inside the starting call.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace wobble {

class Object;
using RoutineId = uint64_t;

struct RoutineWait {
  enum Kind : uint8_t { kNone, kSeconds, kRealtime, kNextFrame, kEndOfFrame, kFixedUpdate, kUntil };
  Kind kind = kNone;
  double until = 0;        // scaled or unscaled time to reach
  uint64_t frame = 0;      // the frame the wait began in
  uint64_t fixedStep = 0;  // the fixed step count when the wait began
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Object* owner = nullptr;  // the component that started it; null for engine-level routines
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  // Hands the coroutine over to the scheduler.
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  bool valid() const { return bool(handle_); }

  // co_await on another routine starts it (owned by the same component) and waits for it to finish.
  struct ChildAwaiter {
    Handle child;
    std::shared_ptr<bool> done;
    bool await_ready() const noexcept;
    void await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() &&;

 private:
  Handle handle_;
};

struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

WaitAwaiter WaitForSeconds(float seconds);          // scaled time
WaitAwaiter WaitForSecondsRealtime(float seconds);  // unscaled time
WaitAwaiter WaitForNextFrame();
WaitAwaiter WaitForEndOfFrame();   // after drawing, this frame
WaitAwaiter WaitForFixedUpdate();  // after the next fixed step's physics
WaitAwaiter WaitUntil(std::function<bool()> condition);
WaitAwaiter WaitWhile(std::function<bool()> condition);

namespace Routines {
// Starts an engine-level routine with no owner (it stops only with StopAll or when it ends).
RoutineId Start(Routine routine);
void Stop(RoutineId id);
size_t RunningCount();
}  // namespace Routines

}  // namespace wobble
