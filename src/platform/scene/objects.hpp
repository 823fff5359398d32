#pragma once
// Creating, copying, finding and destroying scene objects.
#include <string_view>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {

// A deep copy of a live object or a template, its references inside the copy pointing into the copy. The
// copy wakes and enables inside the call when it ends up active.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);
// The copy's counterpart of a component.
template <class T>
T* Instantiate(const T& original, const Vec3& position, const Quat& rotation, Transform* parent = nullptr) {
  SceneObject* copy = Instantiate(*original.gameObject(), position, rotation, parent);
  return copy ? copy->GetComponent<T>() : nullptr;
}

// Takes effect at the end of the frame (or of the first frame after delay seconds of scaled time).
void Destroy(SceneObject* object, float delay = 0);
void Destroy(Component* component, float delay = 0);
void DestroyImmediate(SceneObject* object);
void DestroyImmediate(Component* component);

// Active objects only, in all loaded scenes. A name may be a path "Parent/Child".
SceneObject* Find(std::string_view nameOrPath);
SceneObject* FindWithTag(std::string_view tag);
std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag);

namespace detail {
void VisitAllObjects(bool includeInactive, const std::function<bool(SceneObject&)>& fn);
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  T* found = nullptr;
  detail::VisitAllObjects(includeInactive, [&](SceneObject& o) {
    for (const auto& c : o.components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && (includeInactive || c->enabled())) {
        found = t;
        return false;
      }
    return true;
  });
  return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  detail::VisitAllObjects(includeInactive, [&](SceneObject& o) {
    for (const auto& c : o.components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && (includeInactive || c->enabled())) out.push_back(t);
    return true;
  });
  return out;
}

}  // namespace wobble
