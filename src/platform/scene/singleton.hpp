#pragma once
// The two kinds of static instance of the game's components.
//
// ProcessSingleton, "one per process": the first copy becomes the instance and survives scene changes; a
// later copy destroys its own object. Use from OnEnable or Awake:
//   void Awake() override { if (!ClaimInstance(this)) return; ... }
//
// SceneSingleton, "the one of this scene": claimed from Awake or OnEnable, gone with its object, and the
// policy says which of two live copies is the instance:
//   FirstWins  an instance that still lives keeps the place (claimed each time the component is enabled);
//   LastWins   the component takes the place once, the first time it claims (when first woken or enabled).
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"

namespace wobble {

template <class T>
class ProcessSingleton {
 public:
  static T* Instance() { return instance_.get(); }

 protected:
  // False (and this copy's object is destroyed) when another instance exists.
  static bool ClaimInstance(T* self, bool surviveSceneChanges = true) {
    if (T* existing = instance_.get(); existing && existing != self) {
      Destroy(self->gameObject());
      return false;
    }
    instance_ = self;
    if (surviveSceneChanges) {
      SceneObject* root = self->gameObject();
      while (root->parent()) root = root->parent();
      SceneManager::DontDestroyOnLoad(root);
    }
    return true;
  }

 private:
  static inline Ref<T> instance_;
};

enum class InstancePolicy { FirstWins, LastWins };

template <class T, InstancePolicy Policy>
class SceneSingleton {
 public:
  static T* Instance() { return instance_.get(); }

 protected:
  SceneSingleton() = default;
  // A copy of a live component has not claimed anything yet.
  SceneSingleton(const SceneSingleton&) {}
  SceneSingleton& operator=(const SceneSingleton&) = delete;

  void ClaimSceneInstance(T* self) {
    if constexpr (Policy == InstancePolicy::FirstWins) {
      if (!instance_) instance_ = self;
    } else {
      if (claimed_) return;
      claimed_ = true;
      instance_ = self;
    }
  }

 private:
  bool claimed_ = false;
  static inline Ref<T> instance_;
};

// An interface that a component implements, reachable while that component lives (the last one set).
template <class I>
class ComponentSlot {
 public:
  I* get() const { return owner_ ? impl_ : nullptr; }
  void Set(Component* owner, I* impl) {
    owner_ = owner;
    impl_ = impl;
  }

 private:
  Ref<Component> owner_;
  I* impl_ = nullptr;
};

}  // namespace wobble
