#pragma once
// Builds the gameplay scene: services, cameras and light, the level parent, the player, the round
// controller and its HUD.
#include <string_view>

namespace wobble {

class Scene;
void BuildGamePlayScene(Scene& scene);

// The developer shortcut: the next gameplay scene plays one normal round of the template key, whether or
// not the catalogue knows it.
void PlayLevelDirectly(std::string_view key);

}  // namespace wobble
