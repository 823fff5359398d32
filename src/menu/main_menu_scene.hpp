#pragma once
// Builds `_MainMenu`: its canvas, the level map, the hub and the round-start panels, wired to
// MainMenuController.
namespace wobble {

class Scene;
void BuildMainMenuScene(Scene& scene);

}  // namespace wobble
