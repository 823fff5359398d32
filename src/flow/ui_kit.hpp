#pragma once
// The game's UI building blocks: its colours and sprites, and the nodes, panels, texts and buttons every
// scene builder lays out (positions and sizes in the canvas' 1920 x 1080 reference units).
#include <functional>
#include <string>

#include "platform/math/math.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble {

class SceneObject;
namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui

namespace ui_kit {

inline const Color kInk{0.13f, 0.12f, 0.22f, 1};
inline const Color kWhite{1, 1, 1, 1};
inline const Color kPanel{1, 1, 1, 0.96f};
inline const Color kAccent{1.0f, 0.78f, 0.16f, 1};
inline const Color kGreen{0.35f, 0.82f, 0.36f, 1};
inline const Color kBlue{0.24f, 0.6f, 1.0f, 1};
inline const Color kRed{1.0f, 0.38f, 0.36f, 1};

ui::SpriteRef UiSprite(const char* name);
ui::SpriteRef Icon(const char* name);

// One UI element under parent, placed by an anchor preset, an anchored position and a size.
SceneObject* Node(SceneObject* parent, const char* name, ui::AnchorPreset preset, Vec2 position, Vec2 size);
// A full-screen child of the canvas, inactive unless asked.
SceneObject* Screen(SceneObject* canvas, const char* name, bool active = false);
ui::Image* Panel(SceneObject* o, Color color, const char* sprite = "panel");
// A picture that keeps its aspect and lets presses through to what is under it.
ui::Image* Picture(SceneObject* parent, const char* name, ui::AnchorPreset preset, Vec2 position, Vec2 size,
                   ui::SpriteRef sprite, Color color);
ui::Label* Text(SceneObject* parent, const char* name, ui::AnchorPreset preset, Vec2 position, Vec2 size,
                std::string text, float fontSize, Color color = kInk);
ui::Button* ButtonNode(SceneObject* parent, const char* name, ui::AnchorPreset preset, Vec2 position,
                       Vec2 size, Color color, const char* caption, std::function<void()> onClick);
// The XP bar's green fill ("XpBar"), inset in its capsule and empty, which the XP labels fill.
ui::Image* XpBarFill(SceneObject* barBack);
// Returns the icon's image, whose sprite a switch changes.
ui::Image* IconButton(SceneObject* parent, const char* name, ui::AnchorPreset preset, Vec2 position,
                      float size, const char* icon, std::function<void()> onClick);

}  // namespace ui_kit
}  // namespace wobble
