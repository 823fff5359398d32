#pragma once
// Builds the results scene `_Result`: the podium set with its stands, camera, light and confetti, the
// landscape canvas with the backdrop, the reward wheel, the reward screen and the stats screen, and the
// ResultManager that runs them.
namespace wobble {

class Scene;
void BuildResultScene(Scene& scene);

}  // namespace wobble
