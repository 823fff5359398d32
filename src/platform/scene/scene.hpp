#pragma once
// Scenes: each is built by a registered builder when it loads. Loading is asynchronous: progress climbs to
// 0.9 over a few frames, holds there while activation is held back, then the old scene is unloaded, the new
// one built (its objects wake and enable), made active, and the scene-loaded notice goes out.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wobble {

class SceneObject;

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  std::vector<SceneObject*> GetRootGameObjects() const;
  size_t rootCount() const { return roots_.size(); }

 private:
  friend class Engine;
  friend class SceneObject;
  friend class Transform;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // While false the load stops at 0.9.
  bool allowSceneActivation = true;

 private:
  friend class Engine;
  std::string sceneName_;
  float progress_ = 0;
  int framesLoading_ = 0;
  bool done_ = false;
};

namespace SceneManager {

using Builder = std::function<void(Scene&)>;

// Registered once per scene, usually from a static initialiser of the game library.
void Register(std::string name, int buildIndex, Builder builder);
bool IsRegistered(std::string_view name);
std::string NameOfBuildIndex(int buildIndex);  // empty when none

Scene& GetActiveScene();
// The scene of objects that survive scene changes.
Scene& PersistentScene();

std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
// Loads at the end of the current frame.
void LoadScene(std::string_view name);
void LoadScene(int buildIndex);

// Notices after a scene has loaded and its objects are awake and enabled.
int SubscribeSceneLoaded(std::function<void(Scene&)> fn);
void UnsubscribeSceneLoaded(int id);

void DontDestroyOnLoad(SceneObject* object);

}  // namespace SceneManager
}  // namespace wobble
