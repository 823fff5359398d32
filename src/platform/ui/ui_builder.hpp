#pragma once
// Short builders for UI trees, so scene builders read like the layout they make:
//
//   SceneObject* hud = MakeCanvas("Hud");
//   MakeButton(&hud->transform(), "Pause", {{-70, -70}, {110, 110}, AnchorPreset::TopRight}, "",
//   Palette::kBlue,
//              "pause");
//
// Every element gets a RectTransform placed by a Place: anchored position, size and anchor preset (the pivot
// follows the preset). The look (candy buttons, soft panels, outlined bold text) is the game's.
#include <string>

#include "platform/math/math.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble {
class SceneObject;
class Transform;
}  // namespace wobble

namespace wobble::ui {

class Button;
class Canvas;
class Slider;
class TextField;

struct Place {
  Vec2 position{0, 0};
  Vec2 size{100, 100};
  AnchorPreset anchor = AnchorPreset::Center;
};

namespace Palette {
inline constexpr Color kGreen{0.30f, 0.82f, 0.36f, 1};
inline constexpr Color kBlue{0.24f, 0.58f, 1.0f, 1};
inline constexpr Color kYellow{1.0f, 0.78f, 0.16f, 1};
inline constexpr Color kPink{1.0f, 0.38f, 0.58f, 1};
inline constexpr Color kPurple{0.52f, 0.36f, 0.95f, 1};
inline constexpr Color kInk{0.16f, 0.17f, 0.3f, 1};        // dark text on light panels
inline constexpr Color kShade{0.08f, 0.06f, 0.2f, 0.55f};  // see-through dark backing
}  // namespace Palette

SceneObject* MakeCanvas(std::string name, int sortOrder = 0);
RectTransform* MakeElement(Transform* parent, std::string name, const Place& place);
Image* MakeImage(Transform* parent, std::string name, const Place& place, SpriteRef sprite,
                 Color color = {1, 1, 1, 1});
// A nine-sliced rounded panel ("panel" has a soft shadow, "rounded" and "capsule" do not).
Image* MakePanel(Transform* parent, std::string name, const Place& place, Color color,
                 const char* shape = "panel");
// Bold text with a dark outline, centred in its rectangle.
Label* MakeLabel(Transform* parent, std::string name, const Place& place, std::string text, float fontSize,
                 Color color = {1, 1, 1, 1}, float outline = 4);
// A candy button in the colour, with an optional icon (from the "Icons" sheet) left of the text, or alone
// when there is no text.
Button* MakeButton(Transform* parent, std::string name, const Place& place, std::string text, Color color,
                   const char* icon = nullptr);
// A rounded track with a fill and a round handle.
Slider* MakeSlider(Transform* parent, std::string name, const Place& place, Color fill, float value = 0.5f);
// A pale field with dark text and a grey hint shown while it is empty; characterLimit 0 is none.
TextField* MakeTextField(Transform* parent, std::string name, const Place& place, std::string hintText,
                         int characterLimit);

// The toolkit's sample screen: currencies with inline sprites, a round counter, a settings card with a
// slider, a name field and candy buttons, and the touch controls. Returns the canvas.
SceneObject* BuildUiShowcase();

// A screen of count graphics for measuring the UI (panels, flags, icons and labels with inline sprites in a
// grid of cards, a quarter of each). Returns the canvas.
SceneObject* BuildUiBenchScreen(int count = 200);

}  // namespace wobble::ui
