#pragma once
// The shop screen of the main menu, the stand with the menu character that it shares with the home screen,
// and the menu's small panels, built into a menu scene whose controller and canvas are in place.
namespace wobble {

class MainMenuController;
class SceneObject;

// canvas: the menu's canvas (full-screen dimmers); safe: its safe-area panel (buttons and counters).
void BuildShopAndMenuCharacters(MainMenuController& mc, SceneObject* canvas, SceneObject* safe);

}  // namespace wobble
