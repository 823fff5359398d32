/*
 * Assembles UI elements from a few small steps that build on each other. Every element begins as
 * an object with a rect transform placed by a preset, and the richer helpers then add an image,
 * label or button to it. The helpers hand back the component a caller is likely to change later,
 * while the object itself stays owned by the scene hierarchy. Decorative images are closed to
 * raycasts so that presses reach the button behind them.
 */
#include "flow/ui_kit.hpp"

#include "platform/scene/scene_object.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/selectable.hpp"

namespace wobble::ui_kit {

using ui::AnchorPreset;

ui::SpriteRef UiSprite(const char* name) {
  return ui::SpriteRef::Named("UI", name);
}
ui::SpriteRef Icon(const char* name) {
  return ui::SpriteRef::Named("Icons", name);
}

// A null parent makes a root object. A size of zero in both directions means "leave it to the
// preset"; a size with only one zero is still applied.
SceneObject* Node(SceneObject* parent, const char* name, AnchorPreset preset, Vec2 position, Vec2 size) {
  SceneObject* o = SceneObject::Create(name, parent ? &parent->transform() : nullptr);
  auto* rt = o->AddComponent<ui::RectTransform>();
  rt->SetAnchorPreset(preset);
  if (size != Vec2(0)) rt->SetSize(size);  // stretching presets keep the parent's size
  rt->SetAnchoredPosition(position);
  return o;
}

SceneObject* Screen(SceneObject* canvas, const char* name, bool active) {
  SceneObject* o = Node(canvas, name, AnchorPreset::Stretch, {0, 0}, {0, 0});
  o->SetActive(active);
  return o;
}

// Adds the image to an object that already exists, unlike the helpers that create their own node.
// Slicing keeps the sprite's corners undistorted at any panel size.
ui::Image* Panel(SceneObject* o, Color color, const char* sprite) {
  auto* img = o->AddComponent<ui::Image>();
  img->sprite = UiSprite(sprite);
  img->type = ui::ImageType::Sliced;
  img->color = color;
  return img;
}

ui::Image* Picture(SceneObject* parent, const char* name, AnchorPreset preset, Vec2 position, Vec2 size,
                   ui::SpriteRef sprite, Color color) {
  SceneObject* o = Node(parent, name, preset, position, size);
  auto* img = o->AddComponent<ui::Image>();
  img->sprite = std::move(sprite);
  img->color = color;
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

ui::Image* XpBarFill(SceneObject* barBack) {
  SceneObject* fill = Node(barBack, "XpBar", AnchorPreset::Stretch, {0, 0}, {0, 0});
  // The inset takes 8 units off each side, so a 400 x 60 back leaves a bar of 384 x 44.
  fill->GetComponent<ui::RectTransform>()->SetInsets(8, 8, 8, 8);
  auto* bar = fill->AddComponent<ui::Image>();
  bar->sprite = UiSprite("white");
  bar->type = ui::ImageType::Filled;
  // The bar grows by fillAmount, from 0 to 1, and its rect stays the same, so progress never needs
  // a layout change.
  bar->fillMethod = ui::FillMethod::Horizontal;
  bar->color = kGreen;
  bar->fillAmount = 0;
  bar->raycastTarget = false;
  return bar;
}

ui::Label* Text(SceneObject* parent, const char* name, AnchorPreset preset, Vec2 position, Vec2 size,
                std::string text, float fontSize, Color color) {
  SceneObject* o = Node(parent, name, preset, position, size);
  auto* label = o->AddComponent<ui::Label>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->color = color;
  return label;
}

ui::Button* ButtonNode(SceneObject* parent, const char* name, AnchorPreset preset, Vec2 position, Vec2 size,
                       Color color, const char* caption, std::function<void()> onClick) {
  SceneObject* o = Node(parent, name, preset, position, size);
  Panel(o, color, "button");
  auto* button = o->AddComponent<ui::Button>();
  button->onClick.AddListener(std::move(onClick));
  // A null caption leaves the button without a label, for buttons that carry their own content.
  if (caption) {
    ui::Label* l = Text(o, "Caption", AnchorPreset::Stretch, {0, 0}, {0, 0}, caption, 52, {1, 1, 1, 1});
    l->outlineWidth = 3;
    l->outlineColor = {0, 0, 0, 0.35f};
  }
  return button;
}

ui::Image* IconButton(SceneObject* parent, const char* name, AnchorPreset preset, Vec2 position, float size,
                      const char* icon, std::function<void()> onClick) {
  SceneObject* o = Node(parent, name, preset, position, {size, size});
  Panel(o, kPanel, "circle");
  auto* button = o->AddComponent<ui::Button>();
  button->onClick.AddListener(std::move(onClick));
  SceneObject* glyph = Node(o, "Icon", AnchorPreset::Stretch, {0, 0}, {0, 0});
  // A fifth of the size is cut from every side: a button of 100 units shows a glyph of 60.
  glyph->GetComponent<ui::RectTransform>()->SetInsets(size * 0.2f, size * 0.2f, size * 0.2f, size * 0.2f);
  auto* img = glyph->AddComponent<ui::Image>();
  img->sprite = Icon(icon);
  img->color = kInk;
  img->preserveAspect = true;
  // The glyph lies over the circle, so it must not take the press meant for the button on its
  // parent.
  img->raycastTarget = false;
  return img;
}

}  // namespace wobble::ui_kit
