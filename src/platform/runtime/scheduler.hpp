#pragma once
// Internal: the routine and delayed-call queues, run by the main loop.
#include "platform/runtime/routine.hpp"

namespace wobble::Scheduler {

// Resumes routines whose wait of the given phase is over: kSeconds covers every per-frame wait (seconds,
// real time, next frame, conditions); kEndOfFrame and kFixedUpdate their own phases.
void RunRoutines(RoutineWait::Kind phase);
void RunInvokes();
void StopRoutinesOf(const Component* owner);
void CancelInvokesOf(const Component* owner);
void Reset();

}  // namespace wobble::Scheduler
