/*
 * Builds the whole pass track screen in code and wires it to the main menu. BuildPassTrack lays
 * out the strip, creates the MoverRp that holds the shared references, lets BuildDetail fill in
 * the panel and the preview stage, and then makes one box per PassTrackBoxes entry. Characters and
 * trails also get a preview object under the stage, so BuildDetail has to run before that loop.
 * The menu reaches the screen through its Screens list and the OnPassTrackOpened callback.
 */
#include "pass/pass_track_scene.hpp"

#include "flow/ui_kit.hpp"
#include "menu/main_menu_controller.hpp"
#include "pass/item.hpp"
#include "pass/mover_rp.hpp"
#include "pass/pass_previews.hpp"
#include "pass/rp_item.hpp"
#include "platform/render/light.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/template_loader.hpp"
#include "platform/scene/transform.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/scroll_rect.hpp"
#include "platform/ui/selectable.hpp"

namespace wobble {
namespace {

using ui::AnchorPreset;
using namespace ui_kit;

const Color kShade{0.1f, 0.08f, 0.2f, 0.55f};
const Color kTrailColor{0.62f, 0.42f, 0.95f, 1};
constexpr Vec2 kBoxSize{230, 280};

Color BoxColor(RpItemType type) {
  switch (type) {
    case RpItemType::Character:
      return kBlue;
    case RpItemType::Trail:
      return kTrailColor;
    case RpItemType::Crown:
      return kAccent;
    case RpItemType::Coins:
      return kGreen;
  }
  return kWhite;
}

ui::SpriteRef BoxIcon(RpItemType type) {
  switch (type) {
    case RpItemType::Character:
      return Icon("person");
    case RpItemType::Trail:
      return Icon("sparkle");
    case RpItemType::Crown:
      return ui::SpriteRef::Named("CrownOutline", "crown");
    case RpItemType::Coins:
      return ui::SpriteRef::Named("CoinOutline", "coin");
  }
  return Icon("star");
}

ui::Label* Outlined(ui::Label* l, float width) {
  l->outlineWidth = width;
  l->outlineColor = {0, 0, 0, 0.4f};
  return l;
}

RpItem* Box(MoverRp& track, SceneObject* content, const PassBox& entry, int place) {
  // Places count from 1, so box 1 sits at the content's origin and box 4 lies three steps of 230
  // plus the gap to its right.
  SceneObject* o = Node(content, ("RpBox" + std::to_string(place)).c_str(), AnchorPreset::Center,
                        {static_cast<float>(place - 1) * (kBoxSize.x + track.boxesGap), 0}, kBoxSize);
  // What the box shows sits in one child, which the off-screen switch turns off and on whole.
  SceneObject* body = Node(o, "Body", AnchorPreset::Stretch, {0, 0}, {0, 0});
  SceneObject* outline = Node(body, "Outline", AnchorPreset::Stretch, {0, 0}, {0, 0});
  // Negative insets push the outline 14 units past the box on each side, to 258 by 308. It is made
  // before the card and so lies behind it, leaving just a rim in view.
  outline->GetComponent<ui::RectTransform>()->SetInsets(-14, -14, -14, -14);
  Panel(outline, kWhite, "rounded")->raycastTarget = false;
  outline->SetActive(false);
  SceneObject* card = Node(body, "Card", AnchorPreset::Stretch, {0, 0}, {0, 0});
  Panel(card, BoxColor(entry.type), "rounded")->raycastTarget = false;
  Picture(body, "Icon", AnchorPreset::Center, {0, 14}, {130, 130}, BoxIcon(entry.type), kWhite);
  // For crowns and coins the entry's item is an amount, so a crown box of 5 reads "+5"; characters
  // and trails show their name.
  ui::Label* caption = Outlined(Text(body, "Name", AnchorPreset::Bottom, {0, 12}, {210, 52},
                                     entry.type == RpItemType::Crown || entry.type == RpItemType::Coins
                                         ? "+" + std::to_string(entry.item)
                                         : entry.name,
                                     34, kWhite),
                                3);
  caption->autoSize = true;
  SceneObject* level = Node(body, "Level", AnchorPreset::TopLeft, {-12, 12}, {74, 74});
  Panel(level, kInk, "circle")->raycastTarget = false;
  // The "1" is only a starting text; RpItem::SetItemData writes the box's level over it.
  ui::Label* xpText = Text(level, "XpText", AnchorPreset::Stretch, {0, 0}, {0, 0}, "1", 36, kWhite);
  ui::Image* lock =
      Picture(body, "Lock", AnchorPreset::TopRight, {-10, -10}, {56, 56}, track.lockSprite, kInk);
  SceneObject* watch =
      Picture(body, "WatchAd", AnchorPreset::Bottom, {0, -40}, {70, 70}, Icon("video"), kWhite)->gameObject();

  // Press feedback on the card, the click on the whole box.
  auto* hit = o->AddComponent<ui::Image>();
  // Alpha 0 leaves the image unseen while it still gives the button a press area over the whole
  // box. It sits on the box itself, not on the body, so switching the body off does not remove it.
  hit->color = {1, 1, 1, 0};
  auto* button = o->AddComponent<ui::Button>();
  button->targetGraphic = card->GetComponent<ui::Image>();
  button->scaleOnPress = false;  // the track owns the box's scale
  // A focus scale or pulse would write to the same scale as the track, so both are neutral too.
  button->focusedScale = 1;
  button->focusPulse = 0;

  auto* box = o->AddComponent<RpItem>();
  // This number keys the box's one-time pay, so it has to stay the same for a given box from one
  // run to the next.
  box->rpId = place;
  box->reqLvlForUnlock = place;
  box->shopItemId = entry.item;
  box->name = entry.name;
  box->itemType = entry.type;
  box->rectTrans = o->GetComponent<ui::RectTransform>();
  box->outline = outline;
  box->lockImage = lock;
  box->xpText = xpText;
  box->watchAdBtn = watch;
  // The click handler holds a Ref and tests it before use, and it looks the track up at click time
  // rather than keeping a pointer to it.
  const Ref<RpItem> self = box;
  button->onClick.AddListener([self] {
    if (MoverRp* t = MoverRp::Instance(); t && self) t->UI_OnRpBoxClick(self.get());
  });
  // Item shares the box's own rectangle, so both components refer to the same place on the strip.
  o->AddComponent<Item>()->_RectTrans = box->rectTrans;
  return box;
}

void BuildDetail(MoverRp& track, SceneObject* screen) {
  SceneObject* detail = Node(screen, "Detail", AnchorPreset::Center, {0, 60}, {1180, 400});
  // The preview window: a frame only, the world draws through it.
  SceneObject* window = Node(detail, "Preview", AnchorPreset::Left, {0, 0}, {560, 400});
  Panel(window, {1, 1, 1, 0.16f}, "rounded");
  // The amount text shares the window with the previews. Crown and coin boxes have no preview
  // object, and PassRules::MainText is empty for the other two kinds, so the two do not overlap.
  track.rpItemMainText =
      Outlined(Text(window, "RpItemMainText", AnchorPreset::Center, {0, 0}, {540, 200}, "", 120, kWhite), 6);

  SceneObject* info = Node(detail, "Info", AnchorPreset::Right, {0, 0}, {580, 400});
  Panel(info, kPanel, "rounded");
  track.itemNameText = Text(info, "ItemNameText", AnchorPreset::Top, {0, -30}, {540, 100}, "", 68, kInk);
  track.itemNameText->autoSize = true;
  track.itemTypeText = Text(info, "ItemTypeText", AnchorPreset::Top, {0, -125}, {540, 60}, "", 42, kBlue);
  Text(info, "Owned", AnchorPreset::Top, {0, -180}, {540, 50}, "Claimed", 34, {0.35f, 0.33f, 0.45f, 1});

  SceneObject* badge = Node(info, "XpBadge", AnchorPreset::BottomLeft, {30, 25}, {120, 120});
  Picture(badge, "Star", AnchorPreset::Stretch, {0, 0}, {0, 0}, Icon("star"), kAccent);
  track.xpLevelText =
      Outlined(Text(badge, "XpLevelText", AnchorPreset::Center, {0, -4}, {100, 70}, "0", 46, kWhite), 4);
  SceneObject* barBack = Node(info, "XpBarBack", AnchorPreset::BottomLeft, {165, 57}, {380, 56});
  Panel(barBack, {0.1f, 0.08f, 0.2f, 0.75f}, "capsule");
  track.xpBar = XpBarFill(barBack);
  track.xpDetailText =
      Outlined(Text(barBack, "XpDetailText", AnchorPreset::Stretch, {0, 0}, {0, 0}, "0/50", 34, kWhite), 3);

  // The previews' stage, in the world behind the window.
  SceneObject* stage = SceneObject::Create("PassPreviewStage");
  // Switched off before its components are added, so the stage does no placing and lights nothing
  // until it is turned on through rpExternalObj.
  stage->SetActive(false);
  auto* placement = stage->AddComponent<PassPreviewStage>();
  // Without this window PassPreviewStage::Place returns early and the stage would stay where it
  // was created.
  placement->window = window->GetComponent<ui::RectTransform>();
  // As a child of the stage, the light goes on and off together with the previews.
  SceneObject* sun = SceneObject::Create("PassPreviewLight", &stage->transform());
  sun->transform().SetLocalRotation(Math::Euler(35, -30, 0));
  sun->AddComponent<Light>()->shadows = false;
  // Characters and trails hang under separate parents, so either group can be switched without
  // touching the other.
  track.rpItemCharParent = SceneObject::Create("RpItemCharParent", &stage->transform());
  track.rpItemTrailParent = SceneObject::Create("RpItemTrailParent", &stage->transform());
  track.rpExternalObj = stage;
  // The same object under a second name: switching trailsObj switches the parent of every trail
  // preview.
  track.trailsObj = track.rpItemTrailParent;
}

}  // namespace

const std::vector<PassBox>& PassTrackBoxes() {
  // The order is part of the saved state, because a box's place is also its pay key. Putting a new
  // box in front of the Crown Gift at place 3 would move that gift to key 4, and the newcomer
  // would take over key 3 with whatever mark it already carries. New boxes therefore belong at the
  // end.
  static const std::vector<PassBox> boxes = {
      {RpItemType::Coins, 100, "Coin Bag"},   {RpItemType::Character, 5, "Sprinter"},
      {RpItemType::Crown, 2, "Crown Gift"},   {RpItemType::Trail, 1, "Fire"},
      {RpItemType::Coins, 150, "Coin Bag"},   {RpItemType::Character, 12, "Jelly"},
      {RpItemType::Crown, 3, "Crown Gift"},   {RpItemType::Trail, 2, "Ice"},
      {RpItemType::Coins, 200, "Coin Bag"},   {RpItemType::Character, 20, "Bouncer"},
      {RpItemType::Crown, 5, "Crown Gift"},   {RpItemType::Trail, 3, "Leaf"},
      {RpItemType::Coins, 300, "Coin Bag"},   {RpItemType::Character, 30, "Caped Hero"},
      {RpItemType::Trail, 4, "Candy"},        {RpItemType::Crown, 5, "Crown Gift"},
      {RpItemType::Character, 44, "Wobbler"}, {RpItemType::Coins, 500, "Coin Bag"},
      {RpItemType::Trail, 5, "Night"},        {RpItemType::Character, 58, "Champion"},
  };
  return boxes;
}

MoverRp* BuildPassTrack(MainMenuController& mc, SceneObject* canvas, SceneObject* safe) {
  SceneObject* screen = Screen(safe, "PassTrackScreen");
  // Drawn under the side bars, which stay reachable over the strip's ends.
  if (Transform* home = safe->transform().Find("HomeScreen"))
    screen->transform().SetSiblingIndex(home->GetSiblingIndex() + 1);
  Outlined(Text(screen, "Title", AnchorPreset::Top, {0, -160}, {900, 90}, "PASS TRACK", 66, kWhite), 5);

  // The strip across the whole width; its middle is the track's origin.
  SceneObject* view = Node(screen, "Track", AnchorPreset::Bottom, {0, 30}, {0, 340});
  auto* viewRect = view->GetComponent<ui::RectTransform>();
  viewRect->SetAnchors({0, 0}, {1, 0});
  // The anchors span the parent's width, so a width of 0 here means exactly as wide as the parent,
  // while the height is a fixed 340.
  viewRect->sizeDelta = {0, 340};
  Panel(view, {0, 0, 0, 0}, "white");  // takes the drags between the boxes
  // The band behind the strip runs on under a notch, to the screen's very edges.
  SceneObject* band = Node(view, "Band", AnchorPreset::Stretch, {0, 0}, {0, 0});
  band->GetComponent<ui::RectTransform>()->SetInsets(-4000, 0, -4000, 0);
  Panel(band, kShade, "white")->raycastTarget = false;
  // The content has no size and is anchored in the middle, so with its position at 0 the first box
  // stands in the centre of the strip.
  SceneObject* content = Node(view, "Content", AnchorPreset::Center, {0, 0}, {0, 0});
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  scroll->content = content->GetComponent<ui::RectTransform>();
  scroll->vertical = false;
  // The scroll view sets no bounds of its own, so it does not stop a drag at the first or last
  // box.
  scroll->movementType = ui::MovementType::Unrestricted;
  scroll->inertia = false;  // a drag's end snaps at once

  auto* track = view->AddComponent<MoverRp>();
  track->content = scroll->content;
  track->lockSprite = Icon("lock");
  track->unlockSprite = Icon("check");
  // In canvas units: the boxes shrink over half a reference screen out from the middle.
  track->sidePointX = 960;
  // Halfway out, at 480 of 960, the curve is read at 0.5, between the second and third keys, and
  // gives about 0.59. From 960 outwards it stays at 0.4.
  track->curve.keys = {{0, 1}, {0.3f, 0.72f}, {0.65f, 0.5f}, {1, 0.4f}};
  // Made before the boxes, so the line is drawn behind them.
  SceneObject* line = Node(content, "BgLine", AnchorPreset::Center, {0, 0}, {100, 30});
  Panel(line, kAccent, "capsule")->raycastTarget = false;
  track->bgLine = line->GetComponent<ui::RectTransform>();
  BuildDetail(*track, screen);

  // A missing template is not fatal: Character then returns null, and TrailLooks returns an empty
  // list, so the trail previews fall back to the default colours.
  std::shared_ptr<Template> figure = Templates::LoadNow("Player");
  if (!figure) Logger::Info("pass track: no Player template, the character boxes show no model");
  const std::vector<PassPreviews::TrailColours> trails = PassPreviews::TrailLooks(figure);
  int place = 1;
  for (const PassBox& entry : PassTrackBoxes()) {
    RpItem* box = Box(*track, content, entry, place++);
    if (entry.type == RpItemType::Character) {
      box->mainObj = PassPreviews::Character(figure, &track->rpItemCharParent->transform(), entry.item);
    } else if (entry.type == RpItemType::Trail) {
      // The item indexes the figure's trails directly from 0, so "Fire" with item 1 takes the
      // second entry. The range check covers a figure with fewer trails than the table asks for.
      const PassPreviews::TrailColours look = entry.item >= 0 && entry.item < static_cast<int>(trails.size())
                                                  ? trails[entry.item]
                                                  : PassPreviews::TrailColours{};
      box->mainObj = PassPreviews::Trail(&track->rpItemTrailParent->transform(), entry.item, look);
    }
    // Previews start hidden, since all of a kind stand at the same spot on the stage. Crown and
    // coin boxes have no object to hide.
    if (box->mainObj) box->mainObj->SetActive(false);
    // Boxes are added in strip order, so the box with rpId n is at index n - 1.
    track->rpItems.emplace_back(box);
  }

  // Back, like the home button, leaves for the home screen.
  const Ref<MainMenuController> menu = &mc;
  auto home = [menu] {
    if (!menu) return;
    menu->OnSCreenClicked(0);
    menu->SetSideButtonSprite(0);
  };
  screen->AddComponent<ui::BackPanel>()->onBack = home;
  // The previews are drawn in the world behind the canvas, where a full backdrop would cover them,
  // so it joins the objects hidden while the track is open.
  if (Transform* backdrop = canvas->transform().Find("Background"))
    track->hiddenWhileOpen.emplace_back(backdrop->gameObject());
  // Grows the list only when it is too short; screens already in it keep their indices.
  if (mc.Screens.size() <= kPassTrackScreen) mc.Screens.resize(kPassTrackScreen + 1);
  mc.Screens[kPassTrackScreen] = screen;
  mc.OnPassTrackOpened = [menu] {
    if (!menu) return;
    menu->OnSCreenClicked(kPassTrackScreen);
    menu->SetSideButtonSprite(kPassTrackScreen);
  };
  return track;
}

}  // namespace wobble
