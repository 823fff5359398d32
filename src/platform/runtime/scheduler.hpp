#pragma once
// Internal: the routine and delayed-call queues, run by the main loop. Owners are engine objects (the
// components): what they own stops once they are destroyed.
#include <functional>
#include <string>

#include "platform/runtime/routine.hpp"

namespace wobble::Scheduler {

// Runs the routine to its first wait inside the call.
RoutineId StartRoutine(Routine::Handle handle, Object* owner);
void StopRoutine(RoutineId id, const Object* owner);
// A delayed call under a key: after delay seconds of scaled time, then every repeat seconds when > 0.
void ScheduleInvoke(Object* owner, std::string key, std::function<void()> fn, float delay, float repeat);
void CancelInvoke(const Object* owner, const std::string& key);
bool IsInvoking(const Object* owner, const std::string& key);
bool IsInvoking(const Object* owner);

// Resumes routines whose wait of the given phase is over: kSeconds covers every per-frame wait (seconds,
// real time, next frame, conditions); kEndOfFrame and kFixedUpdate their own phases.
void RunRoutines(RoutineWait::Kind phase);
void RunInvokes();
void StopRoutinesOf(const Object* owner);
void CancelInvokesOf(const Object* owner);
void Reset();

}  // namespace wobble::Scheduler
