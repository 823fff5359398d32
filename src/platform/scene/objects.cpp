/*
 * Forwards copying and destruction to Engine and builds the lookups by name, path and tag on one
 * walk over the objects. Each lookup passes false to leave out inactive objects, and its callback
 * returns true to go on or false to stop. No result is kept between calls, so every lookup walks
 * again.
 */
#include "platform/scene/objects.hpp"

#include "platform/scene/engine.hpp"
#include "platform/scene/scene.hpp"

namespace wobble {

SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
  return Engine::Clone(original, parent, nullptr, nullptr);
}

SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
  return Engine::Clone(original, parent, &position, &rotation);
}

void Destroy(SceneObject* object, float delay) {
  Engine::DestroyLater(object, delay);
}
void Destroy(Component* component, float delay) {
  Engine::DestroyLater(component, delay);
}
void DestroyImmediate(SceneObject* object) {
  Engine::DestroyNow(object);
}
void DestroyImmediate(Component* component) {
  Engine::DestroyNow(component);
}

namespace detail {
void VisitAllObjects(bool includeInactive, const std::function<bool(SceneObject&)>& fn) {
  Engine::VisitAll(includeInactive, fn);
}
}  // namespace detail

// For "A/B/C", first is "A", which must name an object without a parent, and "B/C" is resolved
// from its transform. A root lacking that descendant does not end the search, so another root
// named "A" still gets its turn.
SceneObject* Find(std::string_view path) {
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  SceneObject* found = nullptr;
  detail::VisitAllObjects(false, [&](SceneObject& o) {
    if (slash == std::string_view::npos) {
      if (o.name() == first) found = &o;
    } else if (!o.parent() && o.name() == first) {
      // The walk filters only the root, so the descendant's own active state is checked here.
      if (Transform* t = o.transform().Find(path.substr(slash + 1));
          t && t->gameObject()->activeInHierarchy())
        found = t->gameObject();
    }
    return found == nullptr;
  });
  return found;
}

SceneObject* FindWithTag(std::string_view tag) {
  SceneObject* found = nullptr;
  detail::VisitAllObjects(false, [&](SceneObject& o) {
    if (o.CompareTag(tag)) found = &o;
    return found == nullptr;
  });
  return found;
}

std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  detail::VisitAllObjects(false, [&](SceneObject& o) {
    if (o.CompareTag(tag)) out.push_back(&o);
    return true;
  });
  return out;
}

}  // namespace wobble
