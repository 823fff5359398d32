#pragma once
// "One per process": the first copy becomes the instance and survives scene changes; a later copy
// destroys its own object. Use from OnEnable or Awake:
//   void Awake() override { if (!ClaimInstance(this)) return; ... }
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

}  // namespace wobble
