#pragma once
// A node of a scene: name, tag, layer, active flag, a transform, components and children.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/object.hpp"
#include "platform/scene/component_type.hpp"
#include "platform/scene/transform.hpp"

namespace wobble {

class Component;
class Scene;

class SceneObject : public Object {
 public:
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  // A new active object at the root of the active scene, or under parent (world pose stays at the origin of
  // the parent).
  static SceneObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const;
  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()));
  }
  Component* AddComponent(const ComponentType& type);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitTree(includeInactive, [&](const SceneObject& o) {
      found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitTree(includeInactive, [&](const SceneObject& o) {
      for (const auto& c : o.components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      return true;
    });
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

  // Called by every layer change; the physics layer hooks it to refilter at once.
  static void (*onLayerChanged)(SceneObject&);

 private:
  friend class Transform;
  friend class Component;
  friend class Engine;
  friend class Scene;
  explicit SceneObject(std::string name);

  // Visits the subtree depth first while fn returns true.
  template <class Fn>
  bool VisitTree(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!fn(*this)) return false;
    for (const auto& c : children_)
      if (!c->VisitTree(includeInactive, fn)) return false;
    return true;
  }
  void RefreshActive(bool parentActive);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  Transform transform_{this};
  SceneObject* parent_ = nullptr;
  Scene* scene_ = nullptr;  // set on roots; children ask their root
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace wobble
