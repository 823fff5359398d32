/*
 * The view mirrors the state of the shared touch controls into images on a canvas. Awake creates
 * the images, or finds them again in a copied object, and Refresh then moves, sizes and tints them
 * from the controls' pixel positions. Data also flows the other way: Refresh hands over the safe
 * area insets, and enabling the view installs the test that leaves fingers on other UI elements to
 * the UI.
 */
#include "platform/ui/touch_controls_view.hpp"

#include <string>

#include "platform/input/input.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/safe_area.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble::ui {
namespace {

constexpr const char* kButtonNames[3] = {"Jump", "Grab", "Dive"};
constexpr const char* kIcons[3] = {"jump", "grab", "dive"};

// A child placed by its centre in the parent's own space.
void Place(Image* image, Vec2 centre, Vec2 size) {
  if (!image) return;
  RectTransform* rt = image->rectTransform();
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(centre);
}

}  // namespace

// Both anchors sit at the parent's centre, so Place can treat the anchored position as an offset
// from there and sizeDelta as the full size.
Image* TouchControlsView::Make(const char* name, const char* sheet, const char* sprite, Color color) {
  SceneObject* o = SceneObject::Create(name, &gameObject()->transform());
  RectTransform* rt = EnsureRectTransform(*o);
  rt->anchorMin = rt->anchorMax = Vec2(0.5f, 0.5f);
  auto* image = o->AddComponent<Image>();
  image->sprite = SpriteRef::Named(sheet, sprite);
  image->color = color;
  image->raycastTarget = false;  // the controls take their fingers themselves
  return image;
}

void TouchControlsView::Awake() {
  RectTransform* rt = EnsureRectTransform(*gameObject());
  rt->SetAnchorPreset(AnchorPreset::Stretch);
  Transform& self = gameObject()->transform();
  // A copy of a view brings its drawn parts along: find them instead of making more.
  auto find = [&](const char* path) -> Image* {
    Transform* t = self.Find(path);
    return t ? t->gameObject()->GetComponent<Image>() : nullptr;
  };
  // The ring stands for the whole set: if it exists, nothing is created, and a part that is
  // missing stays null and is skipped by Refresh. Icons are looked up by path, such as
  // "Jump/Icon", so object names and nesting must match what is built below.
  if (find("StickRing")) {
    ring_ = find("StickRing");
    knob_ = find("StickKnob");
    for (int i = 0; i < 3; ++i) {
      buttons_[i] = find(kButtonNames[i]);
      icons_[i] = find((std::string(kButtonNames[i]) + "/Icon").c_str());
    }
    return;
  }
  ring_ = Make("StickRing", "UI", "circle", ringColor);
  Image* rim = Make("StickRim", "UI", "ring", Color{1, 1, 1, 0.7f});
  // As a stretched child, the rim follows the ring's size and visibility, so Refresh needs no
  // reference to it.
  rim->gameObject()->transform().SetParent(&ring_->gameObject()->transform(), false);
  rim->rectTransform()->SetAnchorPreset(AnchorPreset::Stretch);
  knob_ = Make("StickKnob", "UI", "circle", knobColor);
  const Color colors[3] = {jumpColor, grabColor, diveColor};
  for (int i = 0; i < 3; ++i) {
    buttons_[i] = Make(kButtonNames[i], "UI", "circle", colors[i]);
    icons_[i] = Make("Icon", "Icons", kIcons[i], Color{1, 1, 1, 1});
    icons_[i]->gameObject()->transform().SetParent(&buttons_[i]->gameObject()->transform(), false);
    icons_[i]->rectTransform()->SetAnchorPreset(AnchorPreset::Stretch);
  }
}

// The blocker lives in the shared controls, not in this view, and OnDisable has to take it out
// again. The immediate Refresh puts the images in place before the first LateUpdate.
void TouchControlsView::OnEnable() {
  Input::touchControls().SetBlocker([](Vec2 pixel) { return EventSystem::Raycast(pixel) != nullptr; });
  Refresh();
}

void TouchControlsView::OnDisable() {
  Input::touchControls().SetBlocker(nullptr);
}

void TouchControlsView::LateUpdate() {
  Refresh();
}

void TouchControlsView::Refresh() {
  const SafeInsets insets = SafeArea::Insets();
  // The insets go in before any position is read below, so that the layout uses this frame's safe
  // area. This happens even while the controls are hidden.
  Input::touchControls().SetSafeInsets(insets.left, insets.bottom, insets.right, insets.top);
  const TouchControls& controls = Input::touchControls();
  const bool show = controls.enabled();
  // Rim and icons are children and hide with their parents. Comparing with activeSelf first avoids
  // a SetActive call on each frame.
  for (SceneObject* o : {ring_ ? ring_->gameObject() : nullptr, knob_ ? knob_->gameObject() : nullptr})
    if (o && o->activeSelf() != show) o->SetActive(show);
  for (auto& b : buttons_)
    if (b && b->gameObject()->activeSelf() != show) b->gameObject()->SetActive(show);
  if (!show) return;
  RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  // Pixels to this element's space; sizes by the canvas scale.
  const float k = gameObject()->transform().lossyScale().x;
  // At a canvas scale of 2, a stick radius of 100 pixels becomes 50 units here. A scale of zero
  // falls back to 1 instead of dividing by it.
  const float perPixel = k > 0 ? 1.0f / k : 1.0f;
  auto local = [&](Vec2 pixel) { return rt->WorldToLocal(pixel); };
  const float radius = controls.stickRadiusPixels() * perPixel;
  Place(ring_.get(), local(controls.stickCenterPixels()), Vec2(radius * 2));
  Place(knob_.get(), local(controls.stickKnobPixels()), Vec2(radius * 0.9f));
  if (ring_)
    ring_->color =
        Color{ringColor.r, ringColor.g, ringColor.b, ringColor.a * (controls.stickActive() ? 1.4f : 1.0f)};
  const Color colors[3] = {jumpColor, grabColor, diveColor};
  for (int i = 0; i < 3; ++i) {
    Image* button = buttons_[i].get();
    if (!button) continue;
    // The index doubles as the enum value, so the names, icons and colours must keep the order of
    // TouchControls::Button.
    const auto which = static_cast<TouchControls::Button>(i);
    const PixelRect r = controls.ButtonRect(which);
    const bool pressed = controls.IsPressed(which);
    const Vec2 size = Vec2(r.width, r.height) * perPixel * (pressed ? 0.9f : 1.0f);
    Place(button, local(r.center()), size);
    const float shade = pressed ? 0.78f : 1.0f;
    button->color =
        Color{colors[i].r * shade, colors[i].g * shade, colors[i].b * shade, pressed ? 1.0f : 0.9f};
    // The icon is stretched over its button, so a negative sizeDelta shrinks it: a button of 100
    // gets an icon of 72, also while pressed and smaller.
    if (Image* icon = icons_[i].get()) icon->rectTransform()->sizeDelta = -size * 0.28f;
  }
}

WOBBLE_REGISTER_COMPONENT(TouchControlsView, WOBBLE_FIELD(ringColor), WOBBLE_FIELD(knobColor),
                          WOBBLE_FIELD(jumpColor), WOBBLE_FIELD(grabColor), WOBBLE_FIELD(diveColor));

}  // namespace wobble::ui
