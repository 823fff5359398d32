/*
 * Small factory functions build the widgets, and two screens are put together from them.
 * MakeElement creates the object and its rectangle; MakeImage, MakePanel and MakeLabel add a
 * graphic to it, and the button, slider and text field combine those parts and add their component
 * once the children exist. Inner measures are fractions of the element's height, so a widget keeps
 * its proportions at any size. The returned pointers are to components that live on the created
 * scene objects.
 */
#include "platform/ui/ui_builder.hpp"

#include "platform/input/input.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/text_field.hpp"
#include "platform/ui/touch_controls_view.hpp"

namespace wobble::ui {
namespace {

// Scales the colour but keeps its alpha, so a translucent colour stays as translucent.
Color Darker(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

SceneObject* MakeCanvas(std::string name, int sortOrder) {
  SceneObject* o = SceneObject::Create(std::move(name));
  o->AddComponent<Canvas>()->sortOrder = sortOrder;
  return o;
}

// Turns a Place into anchors, size and position. The order matters: the size is corrected after
// the preset is known, and the position comes last because it is counted from those anchors.
RectTransform* MakeElement(Transform* parent, std::string name, const Place& place) {
  SceneObject* o = SceneObject::Create(std::move(name), parent);
  RectTransform* rt = EnsureRectTransform(*o);
  rt->sizeDelta = place.size;
  rt->SetAnchorPreset(place.anchor);
  if (place.anchor == AnchorPreset::Stretch) {
    // On a stretched axis sizeDelta is added to the parent's size, so zero fills the parent
    // exactly. A size of 100 by 100 is read as "not given" and becomes zero; any other size is
    // kept as the difference to the parent.
    rt->sizeDelta = place.size == Vec2(100, 100) ? Vec2(0) : place.size;
  } else if (place.anchor == AnchorPreset::StretchHorizontal) {
    // The height still comes from the caller, while the width follows the parent. The next case is
    // the same with the axes swapped.
    rt->sizeDelta = Vec2(0, place.size.y);
  } else if (place.anchor == AnchorPreset::StretchVertical) {
    rt->sizeDelta = Vec2(place.size.x, 0);
  }
  rt->SetAnchoredPosition(place.position);
  return rt;
}

Image* MakeImage(Transform* parent, std::string name, const Place& place, SpriteRef sprite, Color color) {
  RectTransform* rt = MakeElement(parent, std::move(name), place);
  auto* image = rt->gameObject()->AddComponent<Image>();
  image->sprite = std::move(sprite);
  image->color = color;
  return image;
}

Image* MakePanel(Transform* parent, std::string name, const Place& place, Color color, const char* shape) {
  Image* image = MakeImage(parent, std::move(name), place, SpriteRef::Named("UI", shape), color);
  // Slicing keeps the corners of the shape undistorted when the panel is much wider than it is
  // high.
  image->type = ImageType::Sliced;
  return image;
}

Label* MakeLabel(Transform* parent, std::string name, const Place& place, std::string text, float fontSize,
                 Color color, float outline) {
  RectTransform* rt = MakeElement(parent, std::move(name), place);
  auto* label = rt->gameObject()->AddComponent<Label>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->color = color;
  label->outlineWidth = outline;
  label->outlineColor = Color{0.12f, 0.1f, 0.28f, 1};
  // The shadow falls below the text and grows with the outline: a width of 4 puts it 3.6 lower.
  // Without an outline the label keeps its default offset.
  if (outline > 0) label->shadowOffset = Vec2(0, -outline * 0.9f);
  label->shadowColor = Color{0.05f, 0.04f, 0.18f, 0.45f};
  return label;
}

// The face image is the button's own object, and icon and text are its children. An icon with
// empty text is centred; in the other cases a label is made, even if the text is empty and there
// is no icon.
Button* MakeButton(Transform* parent, std::string name, const Place& place, std::string text, Color color,
                   const char* icon) {
  Image* face = MakeImage(parent, std::move(name), place, SpriteRef::Named("UI", "button"), color);
  face->type = ImageType::Sliced;
  // The sprite's lip is its bottom 9 of 96 pixels: lift the contents by half of it.
  const float lift = place.size.y * 0.04f;
  Transform* t = &face->gameObject()->transform();
  const float h = place.size.y;
  if (icon && text.empty()) {
    MakeImage(t, "Icon", {{0, lift}, {h * 0.62f, h * 0.62f}}, SpriteRef::Named("Icons", icon));
  } else {
    float textLeft = 0;
    if (icon) {
      MakeImage(t, "Icon", {{h * 0.2f, lift}, {h * 0.6f, h * 0.6f}, AnchorPreset::Left},
                SpriteRef::Named("Icons", icon));
      // Room for the icon, in addition to the normal margin: on a button 120 high the icon is 72
      // and the text begins 108 from the left, against 18 without an icon.
      textLeft = h * 0.75f;
    }
    Label* label = MakeLabel(t, "Text", {{0, 0}, {0, 0}, AnchorPreset::Stretch}, std::move(text), h * 0.42f,
                             Color{1, 1, 1, 1}, h * 0.04f);
    // The outline takes a dark shade of the button's own colour. Its alpha is set back to 1 so
    // that it stays solid on a translucent button, and the clear shadow colour switches off the
    // shadow MakeLabel has set.
    label->outlineColor = Darker(color, 0.45f);
    label->outlineColor.a = 1;
    label->shadowColor = Color{0, 0, 0, 0};
    // An inset at the bottom alone moves the centre of the text by half of it, so twice the lift
    // raises the text as far as the icon.
    label->rectTransform()->SetInsets(textLeft + h * 0.15f, lift * 2, h * 0.15f, 0);
    label->autoSize = true;
    label->wrap = false;
  }
  auto* button = face->gameObject()->AddComponent<Button>();
  button->pressedColor = Color{0.85f, 0.85f, 0.85f, 1};
  return button;
}

// The track carries the Slider, and two invisible areas inside it bound the travel of fill and
// handle. The caller gets the slider with its starting value already shown.
Slider* MakeSlider(Transform* parent, std::string name, const Place& place, Color fill, float value) {
  Image* track = MakePanel(parent, std::move(name), place, Color{0.86f, 0.88f, 0.95f, 1}, "capsule");
  Transform* t = &track->gameObject()->transform();
  const float h = place.size.y;
  RectTransform* fillArea = MakeElement(t, "FillArea", {{0, 0}, {0, 0}, AnchorPreset::Stretch});
  fillArea->SetInsets(h * 0.15f, h * 0.15f, h * 0.15f, h * 0.15f);
  Image* fillImage = MakePanel(&fillArea->gameObject()->transform(), "Fill",
                               {{0, 0}, {0, 0}, AnchorPreset::Stretch}, fill, "capsule");
  // The fill and the dot let presses through, so that a press reaches the track or the handle.
  fillImage->raycastTarget = false;
  RectTransform* handleArea = MakeElement(t, "HandleArea", {{0, 0}, {0, 0}, AnchorPreset::Stretch});
  // Half the height is kept free at both ends, so the handle's centre stops where the capsule's
  // round ends begin: 22 from each end on a track 44 high.
  handleArea->SetInsets(h * 0.5f, 0, h * 0.5f, 0);
  Image* handle = MakeImage(&handleArea->gameObject()->transform(), "Handle", {{0, 0}, {h * 1.3f, h * 1.3f}},
                            SpriteRef::Named("UI", "circle"));
  MakeImage(&handle->gameObject()->transform(), "Dot", {{0, 0}, {h * 0.5f, h * 0.5f}},
            SpriteRef::Named("UI", "circle"), fill)
      ->raycastTarget = false;
  // With the handle spanning the area's height, the second value is what it adds to that: 44 plus
  // 13.2 gives 57.2, equal to the width, so it stays round.
  handle->rectTransform()->sizeDelta = Vec2(h * 1.3f, h * 0.3f);  // a circle taller than the track
  auto* slider = track->gameObject()->AddComponent<Slider>();
  slider->fillRect = fillImage->rectTransform();
  slider->handleRect = handle->rectTransform();
  slider->targetGraphic = handle;
  slider->scaleOnPress = false;
  // Done after the rectangles are assigned, so the value has something to move, and without
  // notifying, since this is a starting value and no user change.
  slider->SetValueWithoutNotify(value);
  return slider;
}

// The box takes the press and holds the TextField; hint and text are two labels on top of each
// other. A limit of 0 means no limit.
TextField* MakeTextField(Transform* parent, std::string name, const Place& place, std::string hintText,
                         int characterLimit) {
  Image* box = MakePanel(parent, std::move(name), place, Color{0.91f, 0.93f, 0.99f, 1}, "rounded");
  Transform* t = &box->gameObject()->transform();
  const float h = place.size.y;
  Label* hint = MakeLabel(t, "Hint", {{0, 0}, {0, 0}, AnchorPreset::Stretch}, std::move(hintText), h * 0.42f,
                          Color{0.6f, 0.62f, 0.72f, 1}, 0);
  // The same insets, font size and alignment as the typed text below, so the first character
  // appears where the hint began.
  hint->rectTransform()->SetInsets(h * 0.35f, 0, h * 0.35f, 0);
  hint->alignment = TextAlignment::Left;
  Label* text =
      MakeLabel(t, "Text", {{0, 0}, {0, 0}, AnchorPreset::Stretch}, "", h * 0.42f, Palette::kInk, 0);
  text->rectTransform()->SetInsets(h * 0.35f, 0, h * 0.35f, 0);
  text->alignment = TextAlignment::Left;
  // The field is a single line, so a long text must not wrap onto a second one and take the caret
  // along.
  text->wrap = false;
  auto* field = box->gameObject()->AddComponent<TextField>();
  field->textComponent = text;
  field->hint = hint;
  field->characterLimit = characterLimit;
  field->caretColor = Palette::kBlue;
  field->normalColor = Color{1, 1, 1, 1};
  return field;
}

// Builds one sample of each widget on a canvas with fixed values. The buttons get no handlers
// here, and the caller receives the canvas object that owns everything built.
SceneObject* BuildUiShowcase() {
  SceneObject* canvas = MakeCanvas("UiShowcase", 10);
  Transform* c = &canvas->transform();

  // Top left: the player's card.
  Image* card =
      MakePanel(c, "PlayerCard", {{30, -30}, {430, 120}, AnchorPreset::TopLeft}, Palette::kShade, "rounded");
  Transform* cardT = &card->gameObject()->transform();
  MakeImage(cardT, "Avatar", {{20, 0}, {92, 92}, AnchorPreset::Left}, SpriteRef::Named("UI", "circle"),
            Palette::kYellow);
  MakeImage(cardT, "Face", {{34, 0}, {64, 64}, AnchorPreset::Left}, SpriteRef::Named("Icons", "person"));
  // The markup names a sprite by number, so the flag's index is looked up by name first and
  // written into the tag.
  Label* name = MakeLabel(cardT, "Name", {{130, 18}, {290, 50}, AnchorPreset::Left},
                          "<sprite=\"CountryIcons\" index=" +
                              std::to_string(SpriteSheets::IndexOf("CountryIcons", "japan")) + "> Player",
                          38);
  name->alignment = TextAlignment::Left;
  // With the pivot at the left middle, x is the label's left edge, whatever its width.
  name->rectTransform()->pivot = Vec2(0, 0.5f);
  Slider* xp = MakeSlider(cardT, "Xp", {{130, -28}, {270, 26}, AnchorPreset::Left}, Palette::kGreen, 0.62f);
  // A slider serves as a progress bar here: it takes no input, its track is darkened to suit the
  // card, and the area with handle and dot is switched off.
  xp->interactable = false;
  xp->GetComponent<Image>()->color = Color{0.25f, 0.2f, 0.45f, 1};
  xp->GetComponent<RectTransform>()->pivot = Vec2(0, 0.5f);
  if (Transform* handle = xp->gameObject()->transform().Find("HandleArea"))
    handle->gameObject()->SetActive(false);

  // Under it, the currencies; top right, the settings button.
  const struct {
    const char* name;
    const char* tag;
    const char* amount;
    float x, width;
  } pills[] = {{"Coins", "<sprite=\"CoinOutline\" index=0>", "1,250", 30, 290},
               {"Crowns", "<sprite=\"CrownOutline\" index=0>", "20", 340, 220}};
  // Both pills come from the table. The first begins at 30 and is 290 wide, so it ends at 320 and
  // leaves a gap of 20 before the second at 340.
  for (const auto& p : pills) {
    Image* pill =
        MakePanel(c, p.name, {{p.x, -170}, {p.width, 80}, AnchorPreset::TopLeft}, Palette::kShade, "capsule");
    Transform* pt = &pill->gameObject()->transform();
    Label* amount = MakeLabel(pt, "Amount", {{0, 0}, {0, 0}, AnchorPreset::Stretch},
                              std::string("<size=54>") + p.tag + "</size> " + p.amount, 38);
    // The right inset of 80 keeps the amount clear of the add button, which takes 60 plus its
    // distance of 8 from the edge.
    amount->rectTransform()->SetInsets(14, 0, 80, 0);
    amount->alignment = TextAlignment::Left;
    amount->wrap = false;
    amount->autoSize = true;
    MakeButton(pt, "Add", {{-8, 0}, {60, 60}, AnchorPreset::Right}, "", Palette::kGreen, "plus");
  }
  MakeButton(c, "Settings", {{-40, -35}, {110, 110}, AnchorPreset::TopRight}, "", Palette::kBlue, "gear");

  // The round's counter.
  Image* counter =
      MakePanel(c, "Counter", {{0, -30}, {330, 170}, AnchorPreset::Top}, Palette::kShade, "rounded");
  // LayoutText leaves the space before the break out of the line's width, so it does not push the
  // centred word aside.
  MakeLabel(&counter->gameObject()->transform(), "Count", {{0, 0}, {0, 0}, AnchorPreset::Stretch},
            "QUALIFIED \n<size=80>3/10</size>", 36, Palette::kYellow, 4);

  // The settings card.
  Image* panel = MakePanel(c, "SettingsCard", {{0, -40}, {760, 600}}, Color{1, 1, 1, 1});
  Transform* pt = &panel->gameObject()->transform();
  Image* ribbon = MakePanel(pt, "Ribbon", {{0, 10}, {520, 110}, AnchorPreset::Top}, Palette::kPink, "button");
  MakeLabel(&ribbon->gameObject()->transform(), "Title", {{0, 6}, {0, 0}, AnchorPreset::Stretch}, "SETTINGS",
            56);
  MakeImage(pt, "SoundIcon", {{60, 150}, {84, 84}, AnchorPreset::Left}, SpriteRef::Named("Icons", "sound_on"),
            Palette::kBlue);
  MakeSlider(pt, "Volume", {{-20, 150}, {400, 44}}, Palette::kBlue, 0.7f);
  MakeButton(pt, "Vibration", {{-50, 150}, {100, 100}, AnchorPreset::Right}, "", Palette::kPurple,
             "vibration");
  Label* caption = MakeLabel(pt, "NameCaption", {{60, 40}, {600, 50}, AnchorPreset::Left}, "Your name", 34,
                             Palette::kInk, 0);
  caption->alignment = TextAlignment::Left;
  caption->rectTransform()->pivot = Vec2(0, 0.5f);
  // The text is set after the limit, so it would be cut to 12 code points; this one has 7.
  MakeTextField(pt, "NameField", {{0, -30}, {640, 96}}, "Tap to type", 12)->SetText("Wobbler");
  MakeButton(pt, "Home", {{-170, -190}, {280, 120}}, "HOME", Palette::kBlue, "home");
  MakeButton(pt, "Play", {{170, -190}, {280, 120}}, "PLAY", Palette::kGreen, "play");
  MakeButton(pt, "Close", {{20, 20}, {96, 96}, AnchorPreset::TopRight}, "", Palette::kPink, "close");

  // The on-screen controls.
  Input::touchControls().SetEnabled(true);
  MakeElement(c, "TouchControls", {{0, 0}, {0, 0}, AnchorPreset::Stretch})
      ->gameObject()
      ->AddComponent<TouchControlsView>();
  return canvas;
}

// Fills a canvas with exactly count graphics, where a card and its flag, icon and score count as
// one each. A count of zero or less gives an empty canvas.
SceneObject* BuildUiBenchScreen(int count) {
  SceneObject* canvas = MakeCanvas("UiBench", 5);
  Transform* c = &canvas->transform();
  // Rounded up to whole groups of four: a count of 10 needs 3 cards, and the last one stops after
  // its flag.
  const int cards = (std::max(count, 0) + 3) / 4;
  const int columns = 10;
  // At least one row, because the cell height below divides by it.
  const int rows = std::max(1, (cards + columns - 1) / columns);
  const Vec2 cell(1920.0f / columns, 1080.0f / rows);
  const int icons = SpriteSheets::Count("Icons");
  int made = 0;
  for (int i = 0; i < cards; ++i) {
    // Centre of the cell, counted from the middle of a 1920 by 1080 area with y up. For 200
    // graphics there are 5 rows and cells of 192 by 216, so the first card sits at (-864, 432).
    const Vec2 at((i % columns + 0.5f) * cell.x - 960, 540 - (i / columns + 0.5f) * cell.y);
    const Color tint = i % 3 == 0 ? Palette::kBlue : i % 3 == 1 ? Palette::kPink : Palette::kGreen;
    Image* card = MakePanel(c, "Card", {at, cell * 0.9f}, tint, "rounded");
    Transform* t = &card->gameObject()->transform();
    // The count is checked after each graphic, and the break leaves the whole loop, so the last
    // card may stay incomplete.
    if (++made >= count) break;
    // The index cycles through the sheet, and the lower bound of 1 avoids a remainder by zero if
    // the sheet is empty.
    MakeImage(t, "Flag", {{-cell.x * 0.25f, cell.y * 0.12f}, {cell.x * 0.3f, cell.x * 0.2f}},
              SpriteRef{"CountryIcons", i % std::max(1, SpriteSheets::Count("CountryIcons"))});
    if (++made >= count) break;
    MakeImage(t, "Icon", {{cell.x * 0.25f, cell.y * 0.12f}, {cell.x * 0.25f, cell.x * 0.25f}},
              SpriteRef{"Icons", icons > 0 ? i % icons : 0});
    if (++made >= count) break;
    // The number differs from card to card, 100, 107, 114 and so on, so the labels do not all
    // share one text.
    MakeLabel(t, "Score", {{0, -cell.y * 0.25f}, {cell.x * 0.85f, cell.y * 0.35f}},
              "<sprite=\"CoinOutline\" index=0> " + std::to_string(100 + i * 7), 26, Color{1, 1, 1, 1}, 2);
    if (++made >= count) break;
  }
  return canvas;
}

}  // namespace wobble::ui
