#pragma once
// The engine's bookkeeping behind scene objects and components: who gets per-frame calls, pending starts,
// pending destruction, the loaded scenes. The main loop (App) drives the phases through a FrameSystem of
// the scene (engine.cpp).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.hpp"

namespace wobble {

class Component;
class SceneObject;
class Scene;
class AsyncOperation;
class Transform;
struct ComponentType;

class Engine {
 public:
  // Objects.
  static SceneObject* CreateObject(std::string name, Transform* parent);
  // An object outside every scene; it never wakes (templates hold their prototypes this way).
  static std::unique_ptr<SceneObject> CreateDetached(std::string name);
  static Component* AddComponent(SceneObject& object, const ComponentType& type);
  static void SetActive(SceneObject& object, bool active);
  static void SetEnabled(Component& component, bool enabled);
  static void DestroyLater(SceneObject* object, float delay);
  static void DestroyLater(Component* component, float delay);
  static void DestroyNow(SceneObject* object);
  static void DestroyNow(Component* component);
  // pose, when given, is the copy's world position and rotation.
  static SceneObject* Clone(const SceneObject& original, Transform* parent, const Vec3* position,
                            const Quat* rotation);

  // Frame phases, in the order of docs/frame-order.md.
  static void RunPendingStarts();
  static void RunFixedUpdates();
  static void RunUpdates();
  static void RunLateUpdates();
  static void FlushDestroyed();
  static void AdvanceSceneLoads();

  // Puts the engine back to a fresh state: every scene unloaded (with disable and destroy notices).
  static void Reset();
  static Scene& ActiveScene();
  static std::shared_ptr<AsyncOperation> QueueLoad(std::string_view name, bool immediate);
  static int SubscribeSceneLoaded(std::function<void(Scene&)> fn);
  static void UnsubscribeSceneLoaded(int id);
  static void MakePersistent(SceneObject* object);
  static void VisitAll(bool includeInactive, const std::function<bool(SceneObject&)>& fn);
  static Scene& PersistentScene();

 private:
  static void Compact(int which);
  static void RunList(int which, void (Component::*method)(), const char* what);
  static void ListRemove(int which, Component& c);
  static void CloneInto(const SceneObject& src, SceneObject& dst, class ObjectRemap& map,
                        std::vector<Component*>& cloned);
  static void Enable(Component& c);
  static void Disable(Component& c);
  static void NotifyDestroyTree(SceneObject& o);
  static std::unique_ptr<SceneObject> Detach(SceneObject& o);
  static void UnloadScene(std::unique_ptr<Scene>& scene);
  static void ActivateScene(const std::string& name);
  friend class SceneObject;
  friend class Transform;
  friend class Component;
};

}  // namespace wobble
