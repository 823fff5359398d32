/*
 * Runs coroutines and delayed calls on the frame clock. A coroutine that suspends leaves a wait in
 * its promise; the main loop calls RunRoutines once per phase, and entries whose wait is due are
 * resumed up to their next wait. RunInvokes does the same for the delayed calls. Time must be
 * advanced before a pass, because waits are tested against its counters. Stopped or cancelled
 * entries stay listed until a pass ends, which keeps the loops' indices valid. The shared state
 * has no lock.
 */
#include "platform/runtime/routine.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/object.hpp"
#include "platform/runtime/scheduler.hpp"
#include "platform/runtime/time.hpp"

namespace wobble {
namespace {

struct RoutineEntry {
  RoutineId id;
  Ref<Object> owner;
  // Tells a routine that never had an owner, which runs on, from one whose owner was destroyed,
  // which the next RunRoutines ends; the Ref reads null in both cases.
  bool hasOwner;
  Routine::Handle handle;
  std::shared_ptr<bool> done;
  bool running = false;
  bool stopped = false;
};

struct InvokeEntry {
  Ref<Object> owner;
  // Compared but not followed, so it still finds the entries once the owner's Ref reads null.
  const Object* ownerKey;
  std::string key;
  std::function<void()> fn;
  double at;
  float repeat;
  uint64_t frame;
  bool cancelled = false;
};

struct SchedulerState {
  std::vector<std::unique_ptr<RoutineEntry>> routines;
  std::vector<InvokeEntry> invokes;
  RoutineId nextId = 1;
  bool sweepNeeded = false;
};

SchedulerState& S() {
  static SchedulerState state;
  return state;
}

// Stopped routines are marked done as well, so a parent waiting on one goes on.
void Finish(RoutineEntry& e) {
  if (e.handle) e.handle.destroy();
  e.handle = {};
  if (e.done) *e.done = true;
  S().sweepNeeded = true;
}

// Runs the routine up to its next wait; destroys it when it ends or was stopped meanwhile.
void Resume(RoutineEntry& e) {
  e.running = true;
  e.handle.promise().wait = {};
  e.handle.resume();
  e.running = false;
  if (e.stopped || e.handle.done()) Finish(e);
}

// Waits served by the update pass need a later frame, so WaitForSeconds(0) begun in frame 10 goes
// on in frame 11. An end-of-frame wait has no such test: begun in Update, it ends in the same
// frame.
bool Due(const RoutineWait& w, RoutineWait::Kind phase) {
  const uint64_t frame = Time::frameCount();
  switch (w.kind) {
    case RoutineWait::kSeconds:
      return phase == RoutineWait::kSeconds && frame > w.frame && Time::timeAsDouble() >= w.until - 1e-9;
    case RoutineWait::kRealtime:
      return phase == RoutineWait::kSeconds && frame > w.frame &&
             Time::unscaledTimeAsDouble() >= w.until - 1e-9;
    case RoutineWait::kNextFrame:
    case RoutineWait::kNone:
      return phase == RoutineWait::kSeconds && frame > w.frame;
    case RoutineWait::kUntil:
      return phase == RoutineWait::kSeconds && frame > w.frame && w.predicate && w.predicate();
    case RoutineWait::kEndOfFrame:
      return phase == RoutineWait::kEndOfFrame;
    case RoutineWait::kFixedUpdate:
      // App::Step raises the count before this pass, so a wait begun anywhere in step 7 goes on in
      // step 8.
      return phase == RoutineWait::kFixedUpdate && Time::fixedStepCount() > w.fixedStep;
  }
  return false;
}

RoutineId StartEntry(Routine::Handle h, Object* owner) {
  auto& st = S();
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = st.nextId++;
  entry->owner = owner;
  entry->hasOwner = owner != nullptr;
  entry->handle = h;
  entry->done = std::make_shared<bool>(false);
  h.promise().owner = owner;
  RoutineEntry* raw = entry.get();
  st.routines.push_back(std::move(entry));
  // The first part runs before the caller has the id. The list holds pointers, so routines started
  // meanwhile may grow it without moving this entry.
  Resume(*raw);
  return raw->id;
}

void Sweep() {
  auto& st = S();
  if (!st.sweepNeeded) return;
  st.routines.erase(std::remove_if(st.routines.begin(), st.routines.end(),
                                   [](const auto& e) { return !e->handle && !e->running; }),
                    st.routines.end());
  st.sweepNeeded = false;
}

void StopEntry(RoutineEntry& e) {
  if (!e.handle) return;
  e.stopped = true;
  // A routine that stops itself is still executing, and destroying its frame there would be
  // undefined behaviour; Resume does it once control is back.
  if (!e.running) Finish(e);
}

}  // namespace

// ---------------------------------------------------------------- Routine

void Routine::promise_type::unhandled_exception() {
  // Keeping the exception here lets the coroutine reach its final suspend point, so Resume finds
  // it done and a waiting parent goes on as after a normal end.
  try {
    throw;
  } catch (const std::exception& e) {
    Logger::Error(std::string("exception in a routine: ") + e.what());
  } catch (...) {
    Logger::Error("exception in a routine");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    // Leaves one owner per coroutine frame; otherwise o's destructor would destroy it a second
    // time.
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

Routine::ChildAwaiter Routine::operator co_await() && {
  return ChildAwaiter{Release(), nullptr};
}

bool Routine::ChildAwaiter::await_ready() const noexcept {
  return !child;
}

void Routine::ChildAwaiter::await_suspend(Handle parent) {
  Object* owner = parent.promise().owner;
  const RoutineId id = StartEntry(child, owner);
  std::shared_ptr<bool> flag;
  for (auto& e : S().routines)
    if (e->id == id) flag = e->done;
  RoutineWait& w = parent.promise().wait;
  w.kind = RoutineWait::kUntil;
  w.frame = Time::frameCount();
  if (!flag || *flag) {
    // Finished inside its first run: go on next frame like any other wait.
    w.kind = RoutineWait::kNextFrame;
    return;
  }
  // The flag is shared because the sweep may drop the child's entry before the parent looks. The
  // child is listed after its parent, so if it ends in the update pass of frame 10, the parent
  // goes on in frame 11.
  w.predicate = [flag] { return *flag; };
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
  wait.frame = Time::frameCount();
  wait.fixedStep = Time::fixedStepCount();
  // Up to here the field holds a duration: 0.5 awaited at time 2.0 becomes 2.5.
  if (wait.kind == RoutineWait::kSeconds) wait.until += Time::timeAsDouble();
  if (wait.kind == RoutineWait::kRealtime) wait.until += Time::unscaledTimeAsDouble();
  h.promise().wait = std::move(wait);
}

WaitAwaiter WaitForSeconds(float s) {
  return {RoutineWait{RoutineWait::kSeconds, s, 0, 0, {}}};
}
WaitAwaiter WaitForSecondsRealtime(float s) {
  return {RoutineWait{RoutineWait::kRealtime, s, 0, 0, {}}};
}
WaitAwaiter WaitForNextFrame() {
  return {RoutineWait{RoutineWait::kNextFrame, 0, 0, 0, {}}};
}
WaitAwaiter WaitForEndOfFrame() {
  return {RoutineWait{RoutineWait::kEndOfFrame, 0, 0, 0, {}}};
}
WaitAwaiter WaitForFixedUpdate() {
  return {RoutineWait{RoutineWait::kFixedUpdate, 0, 0, 0, {}}};
}
WaitAwaiter WaitUntil(std::function<bool()> c) {
  return {RoutineWait{RoutineWait::kUntil, 0, 0, 0, std::move(c)}};
}
WaitAwaiter WaitWhile(std::function<bool()> c) {
  return {RoutineWait{RoutineWait::kUntil, 0, 0, 0, [c = std::move(c)] { return !c(); }}};
}

namespace Routines {
RoutineId Start(Routine routine) {
  if (!routine.valid()) return 0;
  return StartEntry(routine.Release(), nullptr);
}
void Stop(RoutineId id) {
  for (auto& e : S().routines)
    if (e->id == id) StopEntry(*e);
}
size_t RunningCount() {
  size_t n = 0;
  for (auto& e : S().routines)
    if (e->handle) ++n;
  return n;
}
}  // namespace Routines

// ---------------------------------------------------------------- the scheduler

namespace Scheduler {

RoutineId StartRoutine(Routine::Handle handle, Object* owner) {
  return StartEntry(handle, owner);
}

void StopRoutine(RoutineId id, const Object* owner) {
  for (auto& e : S().routines)
    if (e->id == id && e->hasOwner && e->owner.get() == owner) StopEntry(*e);
}

// The owner must be a live object: with null, the next RunInvokes drops the call unmade. A repeat
// of 0 or less means a single call.
void ScheduleInvoke(Object* owner, std::string key, std::function<void()> fn, float delay, float repeat) {
  S().invokes.push_back(InvokeEntry{Ref<Object>(owner), owner, std::move(key), std::move(fn),
                                    Time::timeAsDouble() + std::max(0.0f, delay), repeat,
                                    Time::frameCount()});
}

void CancelInvoke(const Object* owner, const std::string& key) {
  for (auto& i : S().invokes)
    if (i.ownerKey == owner && i.key == key) i.cancelled = true;
}

bool IsInvoking(const Object* owner, const std::string& key) {
  // The address alone could match a new object made where a destroyed owner stood, so the Ref must
  // be live as well.
  for (auto& i : S().invokes)
    if (!i.cancelled && i.ownerKey == owner && i.key == key && i.owner) return true;
  return false;
}

bool IsInvoking(const Object* owner) {
  for (auto& i : S().invokes)
    if (!i.cancelled && i.ownerKey == owner && i.owner) return true;
  return false;
}

void RunRoutines(RoutineWait::Kind phase) {
  auto& st = S();
  // Routines started during this pass wait for their own turn; only those present now are checked.
  const size_t n = st.routines.size();
  for (size_t i = 0; i < n && i < st.routines.size(); ++i) {
    RoutineEntry& e = *st.routines[i];
    if (!e.handle || e.running) continue;
    if (e.hasOwner && !e.owner) {
      Finish(e);
      continue;
    }
    if (Due(e.handle.promise().wait, phase)) Resume(e);
  }
  Sweep();
}

void RunInvokes() {
  auto& st = S();
  const double now = Time::timeAsDouble();
  const uint64_t frame = Time::frameCount();
  const size_t n = st.invokes.size();
  for (size_t i = 0; i < n && i < st.invokes.size(); ++i) {
    InvokeEntry& inv = st.invokes[i];
    if (inv.cancelled || !inv.owner) {
      inv.cancelled = true;
      continue;
    }
    if (frame <= inv.frame || now < inv.at - 1e-9) continue;
    std::function<void()> fn = inv.fn;  // the call may add invokes and move the vector
    // Settled before the call, so a CancelInvoke from inside fn sticks. The next time counts from
    // the planned one: due at 1.0, run at 1.03, a repeat of 0.1 gives 1.1, not 1.13.
    if (st.invokes[i].repeat > 0) {
      st.invokes[i].at += st.invokes[i].repeat;
      st.invokes[i].frame = frame;
    } else {
      st.invokes[i].cancelled = true;
    }
    try {
      fn();
    } catch (const std::exception& e) {
      Logger::Error(std::string("exception in a delayed call: ") + e.what());
    }
  }
  st.invokes.erase(
      std::remove_if(st.invokes.begin(), st.invokes.end(), [](const InvokeEntry& i) { return i.cancelled; }),
      st.invokes.end());
}

void StopRoutinesOf(const Object* owner) {
  // Index loop: a stopped routine's locals may start others while they are destroyed.
  auto& routines = S().routines;
  for (size_t i = 0; i < routines.size(); ++i)
    if (routines[i]->hasOwner && routines[i]->owner.get() == owner) StopEntry(*routines[i]);
}

void CancelInvokesOf(const Object* owner) {
  for (auto& i : S().invokes)
    if (i.ownerKey == owner) i.cancelled = true;
}

void Reset() {
  auto& st = S();
  for (auto& e : st.routines) {
    if (e->handle && !e->running) e->handle.destroy();
    e->handle = {};
  }
  st.routines.clear();
  st.invokes.clear();
  // nextId keeps counting through a reset, so an id kept from before cannot stop a new routine.
  st.sweepNeeded = false;
}

}  // namespace Scheduler
}  // namespace wobble
