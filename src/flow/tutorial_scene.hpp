#pragma once
// The tutorial scene: a small course along +z in five steps, the player with its follow camera, the dummy,
// the trainer, the fans, the start panel, the step panels, the completion screen and the reward area.
namespace wobble {

class Scene;

void BuildTutorialScene(Scene& scene);

}  // namespace wobble
