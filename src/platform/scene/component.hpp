#pragma once
// Behaviour attached to a scene object. The engine calls the lifecycle methods in the order written down in
// docs/frame-order.md; only the ones a class overrides are ever scheduled.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/object.hpp"
#include "platform/runtime/routine.hpp"

namespace wobble {

class SceneObject;
class Transform;
class Collider;
struct Collision;
struct ComponentType;

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  SceneObject* gameObject() const { return owner_; }
  Transform& transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  const ComponentType* type() const { return type_; }
  bool started() const { return started_; }

  template <class T>
  T* GetComponent() const;

  // Lifecycle.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Contact and trigger notices from the physics step.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

  // Timed routines; they stop when the object is deactivated or destroyed.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Delayed calls of a method, cancelled by method (or name) or all at once. They still fire while the
  // object is inactive and are dropped once it is destroyed.
  template <class T>
  void Invoke(void (T::*method)(), float delay) {
    ScheduleInvoke(KeyOf(method), BindMethod(method), delay, -1.0f);
  }
  template <class T>
  void InvokeRepeating(void (T::*method)(), float delay, float rate) {
    ScheduleInvoke(KeyOf(method), BindMethod(method), delay, rate);
  }
  template <class T>
  void CancelInvoke(void (T::*method)()) {
    CancelInvokeKey(KeyOf(method));
  }
  template <class T>
  bool IsInvoking(void (T::*method)()) const {
    return IsInvokingKey(KeyOf(method));
  }
  void Invoke(std::string_view name, std::function<void()> fn, float delay) {
    ScheduleInvoke("name:" + std::string(name), std::move(fn), delay, -1.0f);
  }
  void CancelInvoke(std::string_view name) { CancelInvokeKey("name:" + std::string(name)); }
  void CancelInvoke();
  bool IsInvoking() const;

 private:
  friend class SceneObject;
  friend class Engine;
  friend struct ComponentType;

  template <class T>
  static std::string KeyOf(void (T::*method)()) {
    std::string key(sizeof(method), '\0');
    std::memcpy(key.data(), &method, sizeof(method));
    return key;
  }
  template <class T>
  std::function<void()> BindMethod(void (T::*method)()) {
    T* self = static_cast<T*>(this);
    return [self, method] { (self->*method)(); };
  }
  void ScheduleInvoke(std::string key, std::function<void()> fn, float delay, float repeat);
  void CancelInvokeKey(const std::string& key);
  bool IsInvokingKey(const std::string& key) const;

  SceneObject* owner_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startPending_ = false;
  bool live_ = false;  // enabled notice delivered, disable not yet
  int listIndex_[3] = {-1, -1, -1};
};

}  // namespace wobble

#include "platform/scene/scene_object.hpp"

namespace wobble {
template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}
}  // namespace wobble
