/*
 * Holds the scene object's members that need more than its header: creating objects, switching
 * them active and adding components are passed on to Engine, while the layer change, the teardown
 * order and the climb to the root that knows the scene are done here.
 */
#include "platform/scene/scene_object.hpp"

#include "platform/scene/component.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene.hpp"

namespace wobble {

void (*SceneObject::onLayerChanged)(SceneObject&) = nullptr;

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Components go before the children they may point at.
  components_.clear();
  children_.clear();
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
  return Engine::CreateObject(std::move(name), parent);
}

void SceneObject::SetLayer(int layer) {
  // An out-of-range layer is ignored silently; the hook runs after the new value is stored.
  if (layer < 0 || layer > 31 || layer == layer_) return;
  layer_ = layer;
  if (onLayerChanged) onLayerChanged(*this);
}

void SceneObject::SetActive(bool active) {
  Engine::SetActive(*this, active);
}

Scene* SceneObject::scene() const {
  const SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

Component* SceneObject::AddComponent(const ComponentType& type) {
  return Engine::AddComponent(*this, type);
}

}  // namespace wobble
