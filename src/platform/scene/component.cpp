/*
 * Forwards a component's calls to its owner object, the engine or the scheduler. The component
 * passes itself along as the key under which its routines and delayed calls are kept, so they can
 * be stopped together.
 */
#include "platform/scene/component.hpp"

#include "platform/runtime/logger.hpp"
#include "platform/runtime/scheduler.hpp"
#include "platform/scene/engine.hpp"

namespace wobble {

// Needs an owner, which is set only after construction, so it cannot be used in a constructor.
Transform& Component::transform() const {
  return owner_->transform();
}
const std::string& Component::tag() const {
  return owner_->tag();
}
bool Component::CompareTag(std::string_view t) const {
  return owner_ && owner_->CompareTag(t);
}
void Component::SetEnabled(bool enabled) {
  Engine::SetEnabled(*this, enabled);
}
bool Component::isActiveAndEnabled() const {
  // Set before OnEnable and cleared before OnDisable, so it reads true in the first and false in
  // the second.
  return live_;
}

// ---- routines and delayed calls, kept by the scheduler under this component

RoutineId Component::StartCoroutine(Routine routine) {
  // 0 is the id for "nothing started".
  if (!routine.valid()) return 0;
  // Only the object has to be active; a disabled component on it can still start routines.
  if (!owner_ || !owner_->activeInHierarchy()) {
    Logger::Info("Coroutine couldn't be started because the the game object '" +
                 (owner_ ? owner_->name() : "") + "' is inactive!");
    return 0;
  }
  return Scheduler::StartRoutine(routine.Release(), this);
}

void Component::StopCoroutine(RoutineId id) {
  Scheduler::StopRoutine(id, this);
}

void Component::StopAllCoroutines() {
  Scheduler::StopRoutinesOf(this);
}

void Component::ScheduleInvoke(std::string key, std::function<void()> fn, float delay, float repeat) {
  Scheduler::ScheduleInvoke(this, std::move(key), std::move(fn), delay, repeat);
}

void Component::CancelInvokeKey(const std::string& key) {
  Scheduler::CancelInvoke(this, key);
}

bool Component::IsInvokingKey(const std::string& key) const {
  return Scheduler::IsInvoking(this, key);
}

void Component::CancelInvoke() {
  Scheduler::CancelInvokesOf(this);
}

bool Component::IsInvoking() const {
  return Scheduler::IsInvoking(this);
}

}  // namespace wobble
