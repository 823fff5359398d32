/*
 * Polls an asynchronous scene load once a frame until it is done.
 */
#include "core/scene_progress.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/scene.hpp"
#include "platform/ui/graphic.hpp"

namespace wobble {

// progress is written across frames, so the caller's variable must outlive the routine.
Routine LoadSceneShowingProgress(std::string sceneName, float& progress, Ref<ui::Label> text) {
  std::shared_ptr<AsyncOperation> load = SceneManager::LoadSceneAsync(sceneName);
  while (load && !load->isDone()) {
    // A reported 0.45 becomes 0.5, shown as 50%.
    progress = std::clamp(load->progress() / 0.9f, 0.0f, 1.0f);
    if (text) text->text = std::to_string(static_cast<int>(std::lround(progress * 100))) + "%";
    co_await WaitForNextFrame();
  }
}

}  // namespace wobble
