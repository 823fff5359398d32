/*
 * Builds the menu's shop, turntable stand, level list and two small panel add-ons in code, and
 * stores the finished objects in ShopManager and MainMenuController, which run them afterwards.
 * The stand is built before the shop screen, because the character cells take their colours from
 * the looks found on the stand's model and the trail page has one cell for each trail copied
 * there. The menu's coin labels, side buttons and home screen must already exist, since the coin
 * burst, the second badge and the level list attach to them. Button handlers hold Ref handles and
 * test them at each press, so a press after the target is gone does nothing.
 */
#include "shop/shop_scene.hpp"

#include <string>

#include "characters/dances.hpp"
#include "characters/hand_contact.hpp"
#include "characters/id_card.hpp"
#include "characters/skins.hpp"
#include "characters/velk_controller.hpp"
#include "core/catalogue.hpp"
#include "core/layers.hpp"
#include "flow/ui_kit.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particles.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/template_loader.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/scroll_rect.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/world_label.hpp"
#include "results/coins_collection_animation.hpp"
#include "shop/dance_previews.hpp"
#include "shop/menu_panels.hpp"
#include "shop/shop_manager.hpp"
#include "shop/shop_stand.hpp"

namespace wobble {
namespace {

using ui::AnchorPreset;
using namespace ui_kit;
using Shop = Ref<ShopManager>;
using Menu = Ref<MainMenuController>;

const Color kMenuPurple{0.30f, 0.24f, 0.62f, 1};
const Color kCell{0.93f, 0.93f, 0.97f, 1};
// The grid gaps, the strip length and the slide positions all derive from this width. The 900 wide
// shop panel leaves 20 on each side of it.
constexpr float kPageWidth = 860, kPageHeight = 640;
// Characters 0..35 go on tab 0 and 36..62, 27 of them, on tab 3. The hero characters 30..35 must
// stay on the first page for SuperSelectBtns to keep its order.
constexpr int kFirstPageCharacters = 36;  // the second characters' tab starts with the reward characters
// In the order of the character's trails. TrailCells tests the index against a literal 6, so that
// number must change together with this list.
const char* const kTrailNames[] = {"RAINBOW", "FIRE", "ICE", "LEAF", "CANDY", "NIGHT"};

// A null parent makes a root object. The position is set after parenting, so it is relative to the
// parent.
SceneObject* WorldChild(SceneObject* parent, const char* name, const Vec3& localAt) {
  SceneObject* o = SceneObject::Create(name, parent ? &parent->transform() : nullptr);
  o->transform().SetLocalPosition(localAt);
  return o;
}

MeshRenderer* Solid(SceneObject* parent, const char* name, MeshKind mesh, const Vec3& at, const Vec3& scale,
                    const Color& color) {
  SceneObject* o = WorldChild(parent, name, at);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  r->color = color;
  return r;
}

// A copy of the player's character that only shows off: no physics, no name tag, the dances move its parts.
SceneObject* ShowModel(const std::shared_ptr<Template>& t, SceneObject* parent, const char* name,
                       ControllerRef controller, Ref<Animator>& animatorOut) {
  // Both stand models and the dance cell figures are made here from the same player template, so a
  // change to the stripping below affects them all.
  SceneObject* o = t->Instantiate(&parent->transform());
  o->SetName(name);
  o->transform().SetLocalPosition(Vec3(0));
  o->transform().SetLocalRotation(Math::Euler(0, 0, 0));
  // Without this the copy would still be driven as a player while the animator poses it.
  if (auto* v = o->GetComponent<VelkController>()) v->SetEnabled(false);
  // Kinematic bodies ignore gravity and forces, so the parts stay where the dance puts them.
  for (RigidBody* rb : o->GetComponentsInChildren<RigidBody>(true)) rb->isKinematic = true;
  for (Collider* c : o->GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
  for (HandContact* h : o->GetComponentsInChildren<HandContact>(true)) h->SetEnabled(false);
  if (auto* card = o->GetComponent<IdCard>()) {
    // The two labels are checked separately, as a card may have either one unset.
    if (card->_NameText) card->_NameText->gameObject()->SetActive(false);
    if (card->_PositionText) card->_PositionText->gameObject()->SetActive(false);
  }
  auto* animator = o->AddComponent<Animator>();
  animator->SetController(std::move(controller));
  // The caller gets the animator through this reference as well as the model as the return value.
  // The stand keeps it to start dances; the dance cells let it go.
  animatorOut = animator;
  return o;
}

// Returns a copy of the card's list, indexed by skin id. A null model or one without a card gives
// an empty list, which the character cells answer with default colours.
std::vector<Ref<SceneObject>> Looks(SceneObject* model) {
  auto* card = model ? model->GetComponent<IdCard>() : nullptr;
  return card ? card->Skins : std::vector<Ref<SceneObject>>{};
}

// The turntable, its two models, the trail preview and the tap target of the menu character.
void BuildStand(ShopManager& shop, SceneObject* spotNode) {
  SceneObject* sun = SceneObject::Create("ShopSun");
  sun->transform().SetRotation(Math::Euler(40, -30, 0));
  sun->AddComponent<Light>()->shadows = false;

  SceneObject* root = SceneObject::Create("MenuStand");
  auto* spot = root->AddComponent<StandSpot>();
  // StandSpot gets the UI rectangle the stand belongs to, which links the world object to the
  // menu's layout.
  spot->spot = spotNode->GetComponent<ui::RectTransform>();
  spot->height = 3.1f;

  SceneObject* stand = WorldChild(root, "StandTrans", Vec3(0));
  // The half turn is on the stand, not on the models, so whatever is placed under it turns with
  // it.
  stand->transform().SetLocalRotation(Math::Euler(0, 180, 0));
  stand->AddComponent<SwipeRotate>();
  Solid(stand, "Turntable", MeshKind::kCylinder, Vec3(0, -0.12f, 0), Vec3(1.7f, 0.12f, 1.7f), kAccent);
  Solid(stand, "TurntableTop", MeshKind::kCylinder, Vec3(0, 0.0f, 0), Vec3(1.5f, 0.02f, 1.5f),
        {1.0f, 0.9f, 0.55f, 1});
  shop.StandTrans = stand;

  SceneObject* character = WorldChild(stand, "ShopCharecter", Vec3(0));
  shop.ShopCharecter = character;
  // The tap target on the menu character's own layer, moved by code with the stand.
  SceneObject* target = WorldChild(stand, "TapTarget", Vec3(0, 1.2f, 0));
  target->SetLayer(Layers::kMenuCharacter);
  target->AddComponent<BoxCollider>()->size = Vec3(1.4f, 2.6f, 1.0f);
  // Kinematic, so the target is not pulled off the stand by gravity.
  target->AddComponent<RigidBody>()->isKinematic = true;
  target->AddComponent<CenterCharecter>();

  // When this fails the stand and turntable remain, but the look and trail lists stay empty and
  // both preview objects stay null. The shop screen is still built: character cells use default
  // colours and the trail page has no cells.
  std::shared_ptr<Template> figure = Templates::LoadNow("Player");
  if (!figure) {
    Logger::Info("shop: no Player template, the stand has no character");
    return;
  }
  // The order of these two calls matters: the normal model must become child 0 of the character
  // object and the hero model child 1.
  SceneObject* normal = ShowModel(figure, character, "NormalModel", Dances::Controller(), shop.DanceAnimator);
  SceneObject* hero =
      ShowModel(figure, character, "HeroModel", Dances::HeroController(), shop.SuperHeroAnimator);
  // One model shows at a time, and the normal one is the starting choice.
  hero->SetActive(false);
  shop.SkinItems = Looks(normal);
  shop.DanceSkinItems = Looks(hero);  // the hero model wears the same look

  // The trail preview: copies of the character's own trails, run round the stand.
  SceneObject* runner = WorldChild(stand, "Trails", Vec3(0));
  runner->AddComponent<TrailPreviewMotion>();
  if (auto* look = normal->GetComponent<CharacterLook>())
    for (const Ref<SceneObject>& t : look->Trails) {
      // A null trail still adds a null entry below, so positions in TrailItems stay equal to the
      // trail indices on the character.
      SceneObject* copy = t ? Instantiate(*t, &runner->transform()) : nullptr;
      if (copy) {
        copy->transform().SetLocalPosition(Vec3(0));
        copy->SetActive(false);
        for (TrailRenderer* r : copy->GetComponentsInChildren<TrailRenderer>(true)) {
          // The copies get their own length and width for the preview; the trails on the model
          // they were copied from are not changed.
          r->time = 0.9f;
          r->startWidth = 0.45f;
        }
      }
      shop.TrailItems.emplace_back(copy);
    }
  runner->SetActive(false);
  shop.Trails = runner;
  // A second runner with the same motion, carrying a small sphere instead of a trail. Like the
  // first it starts hidden.
  SceneObject* head = WorldChild(stand, "Trails2", Vec3(0));
  head->AddComponent<TrailPreviewMotion>();
  Solid(head, "Spark", MeshKind::kSphere, Vec3(0), Vec3(0.32f), kWhite);
  head->SetActive(false);
  shop.Trails2 = head;
}

// A grid of square cells in a vertically dragged list that fills a tab page.
SceneObject* ListPage(SceneObject* strip, int page, int items, int columns, Vec2 cell) {
  // Pages sit side by side on the strip: page 3 starts at 3 * 860 = 2580. The returned object is
  // the content, and callers reach the page itself as its parent.
  SceneObject* view = Node(strip, ("Page" + std::to_string(page)).c_str(), AnchorPreset::TopLeft,
                           {page * kPageWidth, 0}, {kPageWidth, kPageHeight});
  view->AddComponent<ui::Image>()->color = {0, 0, 0, 0};  // takes the drag between the cells
  // Spreads the spare width evenly between the columns and at both edges. Six cells of 130 leave
  // 860 - 780 = 80, shared by 7 gaps of about 11.4.
  const float gap = (kPageWidth - columns * cell.x) / (columns + 1);
  // Rounds up, so a part-filled last row still counts: 27 characters in 6 columns give 32 / 6 = 5
  // rows. Zero items give zero rows and a content one gap high.
  const int rows = (items + columns - 1) / columns;
  SceneObject* content =
      Node(view, "Content", AnchorPreset::Top, {0, 0}, {kPageWidth, gap + rows * (cell.y + gap)});
  auto* list = view->AddComponent<ui::ScrollRect>();
  list->content = content->GetComponent<ui::RectTransform>();
  list->horizontal = false;
  list->movementType = ui::MovementType::Clamped;
  list->scrollSensitivity = 60;
  // Tied to this page's list, so each page follows the focus on its own.
  view->AddComponent<FocusFollow>()->list = list;
  return content;
}

// Repeats the gap formula of ListPage, so both must be given the same columns and cell size or the
// cells will not fit the content height. Cell 7 of a six-column grid of 130 is column 1, row 1, at
// about (152.9, -152.9); y is negative because rows run down from the top.
Vec2 CellAt(int i, int columns, Vec2 cell) {
  const float gap = (kPageWidth - columns * cell.x) / (columns + 1);
  return {gap + (i % columns) * (cell.x + gap), -(gap + (i / columns) * (cell.y + gap))};
}

// Returns the background image, which the shop keeps so it can recolour the cell; the button and
// its handler sit on the same object.
ui::Image* Cell(SceneObject* content, const std::string& name, Vec2 at, Vec2 size,
                std::function<void()> press) {
  SceneObject* o = Node(content, name.c_str(), AnchorPreset::TopLeft, at, size);
  ui::Image* img = Panel(o, kCell, "rounded");
  o->AddComponent<ui::Button>()->onClick.AddListener(std::move(press));
  return img;
}

// Adds to the label list and the object list together, so entry i of one belongs to entry i of the
// other. The tab's badge is added first, the side button's second.
void Badge(ShopManager& shop, SceneObject* on, Vec2 at) {
  SceneObject* b = Node(on, "NewBadge", AnchorPreset::TopRight, at, {58, 58});
  Picture(b, "Dot", AnchorPreset::Stretch, {0, 0}, {0, 0}, UiSprite("circle"), kRed);
  shop.NotificationText.emplace_back(
      Text(b, "Count", AnchorPreset::Stretch, {0, 0}, {0, 0}, "0", 32, kWhite));
  shop.NotificationObject.emplace_back(b);
}

void CharacterCells(ShopManager& shop, SceneObject* content, int first, int last, const Shop& self) {
  const Vec2 cell{130, 130};
  // Runs once for each character page. The second call asks for the same size, so the buttons
  // stored by the first are kept.
  shop.SkinItemButtons.resize(ShopManager::kCharacters);
  for (int i = first; i <= last; ++i) {
    // The grid position counts from the page's first character while the name and handler use the
    // real index: character 36 sits in cell 0 of its page.
    ui::Image* img = Cell(content, "Skin" + std::to_string(i), CellAt(i - first, 6, cell), cell, [self, i] {
      if (self) self->CharacterClicked(i);
    });
    shop.SkinItemButtons[i] = img;
    // Guards both an index past the end of the list and a null entry. Either leaves look null, and
    // the cell is drawn blue with a white accent and no pattern or prop.
    const SceneObject* lookObject =
        i < static_cast<int>(shop.SkinItems.size()) ? shop.SkinItems[i].get() : nullptr;
    const SkinLook* look = lookObject ? lookObject->GetComponent<SkinLook>() : nullptr;
    SceneObject* o = img->gameObject();
    Picture(o, "Body", AnchorPreset::Center, {0, 6}, {84, 84}, UiSprite("circle"),
            look ? look->BodyColor : kBlue);
    if (look && look->Pattern > 0)
      Picture(o, "Pattern", AnchorPreset::Center, {0, -8}, {46, 30}, UiSprite("capsule"), look->PatternColor);
    Picture(o, "Accent", AnchorPreset::Center, {24, 30}, {26, 26}, UiSprite("circle"),
            look ? look->AccentColor : kWhite);
    if (look && look->Prop > 0)
      Picture(o, "Prop", AnchorPreset::TopLeft, {6, -6}, {38, 38}, Icon("star"), kAccent);
    // Players see numbers from 1, so character 0 is shown as 1 and character 62 as 63.
    Text(o, "Number", AnchorPreset::Bottom, {0, 2}, {120, 30}, std::to_string(i + 1), 24, kInk);
    // Cells are made in rising order, so hero 30 lands in entry 0 and hero 35 in entry 5, as the
    // list's i - 30 indexing needs.
    if (i >= 30 && i <= 35) shop.SuperSelectBtns.emplace_back(img);
  }
}

// Each dance cell shows its dance played live by a small figure (see DancePreviews) over its name.
void DanceCells(ShopManager& shop, SceneObject* content, const Shop& self, SceneObject* window) {
  const Vec2 cell{196, 150};
  // Sized to be indexed by the dance number itself. Entry 0, the idle, stays null, so code that
  // walks the list must expect a null.
  shop.DanceItemButtons.assign(Dances::kLastDance + 1, nullptr);
  // Placed on the page, the parent of the content, so it does not move with the scrolled cells.
  auto* previews = content->parent()->AddComponent<DancePreviews>();
  // The masked tab view, not the page, is the window, because pages slide through it.
  previews->Window = window->GetComponent<ui::RectTransform>();
  previews->Atlas = DancePreviews::MakeAtlas();
  previews->Cells.assign(Dances::kLastDance + 1, nullptr);
  // Captures nothing, so it can be called long after this function has returned. It gives null
  // when there is no player template.
  previews->MakeFigure = [](Transform* parent) -> SceneObject* {
    std::shared_ptr<Template> t = Templates::LoadNow("Player");
    Ref<Animator> animator;
    return t ? ShowModel(t, parent->gameObject(), "Dancer", Dances::Controller(), animator) : nullptr;
  };
  const float figureHeight = 116;
  // Keeps the width to height ratio of an atlas slot, so the figure is not stretched.
  const Vec2 figure{figureHeight * DancePreviews::kSlotPixelsX / DancePreviews::kSlotPixelsY, figureHeight};
  for (int d = Dances::kTutorialReward; d <= Dances::kLastDance; ++d) {
    // There is no cell for dance 0, so d - 1 puts dance 1 in the first cell.
    ui::Image* img = Cell(content, "Dance" + std::to_string(d), CellAt(d - 1, 4, cell), cell, [self, d] {
      if (self) self->DanceItemClicked(d);
    });
    shop.DanceItemButtons[d] = img;
    SceneObject* o = Node(img->gameObject(), "Figure", AnchorPreset::Top, {0, -2}, figure);
    auto* view = o->AddComponent<ui::RawImage>();
    // The cells share one atlas texture and differ only in the part they show, picked by the dance
    // number. Cells uses that number too, so the three must stay in step.
    view->texture = previews->Atlas;
    view->uvRect = DancePreviews::SlotUv(d);
    previews->Cells[d] = view;
    Text(img->gameObject(), "Name", AnchorPreset::Bottom, {0, 2}, {190, 30}, "DANCE " + std::to_string(d), 26,
         kInk);
  }
}

void TrailCells(ShopManager& shop, SceneObject* content, const Shop& self) {
  const Vec2 cell{400, 180};
  // A null trail entry also gets a cell, with a blue ribbon, so cell t still selects trail t.
  for (int t = 0; t < static_cast<int>(shop.TrailItems.size()); ++t) {
    ui::Image* img = Cell(content, "Trail" + std::to_string(t), CellAt(t, 2, cell), cell, [self, t] {
      if (self) self->TrailItemClicked(t);
    });
    shop.TrailItemButtons.emplace_back(img);
    // The ribbon's two ends side by side: its head colour and the colour it fades into.
    Color head = kBlue, tail = kBlue;
    if (SceneObject* item = shop.TrailItems[t].get())
      if (auto* r = item->GetComponentInChildren<TrailRenderer>(true)) {
        // Alpha is forced to 1, so a trail that fades to transparent still shows its colours on
        // the ribbon.
        head = {r->startColor.r, r->startColor.g, r->startColor.b, 1};
        tail = {r->endColor.r, r->endColor.g, r->endColor.b, 1};
      }
    SceneObject* ribbon = Node(img->gameObject(), "Ribbon", AnchorPreset::Top, {0, -28}, {320, 64});
    Panel(ribbon, kInk, "capsule");
    Panel(Node(ribbon, "Head", AnchorPreset::Left, {6, 0}, {154, 52}), head, "capsule");
    Panel(Node(ribbon, "Tail", AnchorPreset::Right, {-6, 0}, {154, 52}), tail, "capsule");
    Text(img->gameObject(), "Name", AnchorPreset::Bottom, {0, 14}, {380, 56},
         t < 6 ? kTrailNames[t] : "TRAIL " + std::to_string(t + 1), 38, kInk);
  }
}

void BuildShopScreen(ShopManager& shop, MainMenuController& mc, SceneObject* canvas, SceneObject* safe,
                     const Shop& self, const Menu& menu) {
  SceneObject* screen = Screen(safe, "ShopScreen");
  // Makes room for index 4, the number the menu is given when the shop opens.
  mc.Screens.resize(5);
  mc.Screens[4] = screen;
  // Shared by the back key and the close button. The shop is closed first, then the menu goes to
  // screen 0 with side button 0, reversing the 4 and 2 set on opening.
  auto close = [self, menu] {
    if (self) self->CloseShop();
    if (menu) {
      menu->OnSCreenClicked(0);
      menu->SetSideButtonSprite(0);
    }
  };
  screen->AddComponent<ui::BackPanel>()->onBack = close;
  screen->AddComponent<ShopScreen>();

  SceneObject* panel = Node(screen, "ShopPanel", AnchorPreset::Left, {100, -60}, {900, 790});
  Panel(panel, kPanel);
  const char* tabs[] = {"CHARACTERS", "DANCES", "TRAILS", "REWARDS"};
  shop.TabOnSprite = UiSprite("button");
  shop.TabOffSprite = UiSprite("rounded");
  // The loop index is the tab number given to TabClicked, so this order must match the pages,
  // slide positions and contents below. Tabs start every 217 units: the last spans 671 to 879
  // inside the 900 wide panel.
  for (int i = 0; i < 4; ++i) {
    ui::Button* b =
        ButtonNode(panel, tabs[i], AnchorPreset::TopLeft, {20 + i * 217.0f, -18}, {208, 86},
                   i == 0 ? kBlue : (i == 1 ? kGreen : (i == 2 ? kRed : kAccent)), nullptr, [self, i] {
                     if (self) self->TabClicked(i);
                   });
    ui::Label* caption =
        Text(b->gameObject(), "Caption", AnchorPreset::Stretch, {0, 0}, {0, 0}, tabs[i], 32, kWhite);
    caption->outlineWidth = 3;
    caption->wrap = false;
    caption->autoSize = true;
    if (i == 0) b->focusFirst = true;
    shop.TabsImages.emplace_back(b->GetComponent<ui::Image>());
    if (i == 0) Badge(shop, b->gameObject(), {26, 30});
  }

  SceneObject* view = Node(panel, "TabsView", AnchorPreset::TopLeft, {20, -126}, {kPageWidth, kPageHeight});
  view->AddComponent<ui::RectMask>();
  SceneObject* strip =
      Node(view, "SlidingRectTrans", AnchorPreset::TopLeft, {0, 0}, {4 * kPageWidth, kPageHeight});
  shop.SlidingRectTrans = strip->GetComponent<ui::RectTransform>();
  // Moving the strip left brings later pages into view: 0, -860, -1720, -2580.
  for (int i = 0; i < 4; ++i) shop.TabsSlidePositions.push_back(-i * kPageWidth);
  // Columns and cell sizes here must equal those in the cell functions called below, which compute
  // the positions again on their own.
  SceneObject* page0 = ListPage(strip, 0, kFirstPageCharacters, 6, {130, 130});
  SceneObject* page1 = ListPage(strip, 1, Dances::kLastDance, 4, {196, 150});
  SceneObject* page2 = ListPage(strip, 2, static_cast<int>(shop.TrailItems.size()), 2, {400, 180});
  SceneObject* page3 = ListPage(strip, 3, ShopManager::kCharacters - kFirstPageCharacters, 6, {130, 130});
  CharacterCells(shop, page0, 0, kFirstPageCharacters - 1, self);
  DanceCells(shop, page1, self, view);
  TrailCells(shop, page2, self);
  CharacterCells(shop, page3, kFirstPageCharacters, ShopManager::kCharacters - 1, self);
  // Stores the pages rather than the scrolled contents, in tab order.
  for (SceneObject* page : {page0, page1, page2, page3}) shop.TabsContents.emplace_back(page->parent());

  // Under the stand: select, or the in-use mark; the coin video and the way out beside it.
  ui::Button* select = ButtonNode(screen, "SelectButton", AnchorPreset::Center, {200, -432}, {330, 110},
                                  kGreen, "SELECT", [self] {
                                    if (self) self->SelectSkinButtonClicked();
                                  });
  shop.SelectButton = select->gameObject();
  // Takes the same place and size as the select button, so only one of the two should be visible
  // at a time; this one starts hidden.
  SceneObject* inUse = Node(screen, "SelectedImage", AnchorPreset::Center, {200, -432}, {330, 110});
  Panel(inUse, {1, 1, 1, 0.9f}, "capsule");
  Picture(inUse, "Check", AnchorPreset::Left, {24, 0}, {64, 64}, Icon("check"), kGreen);
  Text(inUse, "Caption", AnchorPreset::Stretch, {60, 0}, {0, 0}, "IN USE", 46, kGreen);
  inUse->SetActive(false);
  shop.SelectedImage = inUse;

  ui::Button* video = ButtonNode(screen, "CoinVideoButton", AnchorPreset::BottomRight, {-40, 40}, {330, 110},
                                 kRed, nullptr, [self] {
                                   if (self) self->CoinRewardedVideoClicked();
                                 });
  Picture(video->gameObject(), "Video", AnchorPreset::Left, {20, 0}, {66, 66}, Icon("video"), kWhite);
  // The amount is plain text and must be kept equal to kCoinVideoReward. The camera ends at 20 +
  // 66 = 86 from the left and the coin takes 80 on the right, so insets of 96 and 90 leave 10 on
  // both sides.
  ui::Label* amount =
      Text(video->gameObject(), "Amount", AnchorPreset::Stretch, {0, 0}, {0, 0}, "+50", 52, kWhite);
  amount->outlineWidth = 3;
  // Between the camera and the coin, clear of both.
  amount->GetComponent<ui::RectTransform>()->SetInsets(96, 0, 90, 0);
  Picture(video->gameObject(), "Coin", AnchorPreset::Right, {-20, 0}, {60, 60},
          ui::SpriteRef::Named("CoinOutline", "coin"), kWhite);
  IconButton(screen, "CloseShop", AnchorPreset::Center, {470, 330}, 100, "close", close);

  // The coins fly from the video button into the counter.
  SceneObject* burstNode = Node(canvas, "ShopCoinsCollect", AnchorPreset::Stretch, {0, 0}, {0, 0});
  ui::Image* coin = Picture(burstNode, "Icon", AnchorPreset::Center, {0, 0}, {72, 72},
                            ui::SpriteRef::Named("CoinOutline", "coin"), kWhite);
  coin->gameObject()->SetActive(false);
  auto* burst = burstNode->AddComponent<CoinsCollectionAnimation>();
  // Kept disabled while its start, end and coin are filled in below.
  burst->SetEnabled(false);
  burst->StartRect = video->GetComponent<ui::RectTransform>();
  // The coins aim at the box round the first coin label, not at the text. With no label or no
  // parent the end stays unset.
  if (!mc.CoinsText.empty() && mc.CoinsText[0])
    if (Transform* pill = mc.CoinsText[0]->transform().parent())
      burst->EndRect = pill->gameObject()->GetComponent<ui::RectTransform>();
  burst->Coin = coin->gameObject();
  shop.CoinsCollect = burst;

  // The shop side button carries the badge too.
  if (mc.SideButtonsImages.size() > 2 && mc.SideButtonsImages[2])
    Badge(shop, mc.SideButtonsImages[2]->gameObject(), {10, 10});
}

// The paged level list: the levels of the map in pages of eight, with arrows and dots.
void BuildLevelPanel(MainMenuController& mc, SceneObject* canvas, SceneObject* home, const Menu& menu) {
  SceneObject* panel = Screen(canvas, "LevelPanel");
  Panel(panel, {0.04f, 0.03f, 0.12f, 0.7f}, "white");
  panel->AddComponent<ui::BackPanel>();
  SceneObject* card = Node(panel, "Card", AnchorPreset::Center, {0, 0}, {1100, 700});
  Panel(card, kPanel);
  Text(card, "Title", AnchorPreset::Top, {0, -20}, {900, 90}, "LEVELS", 64, kInk);
  SceneObject* view = Node(card, "Pages", AnchorPreset::Top, {0, -120}, {900, 440});
  view->AddComponent<ui::RectMask>();
  constexpr int kPerPage = 8;
  // Rounds up: 16 levels at 8 a page give 23 / 8 = 2 pages.
  const int pages = (16 + kPerPage - 1) / kPerPage;
  auto* lp = panel->AddComponent<LevelPanel>();
  // Both strips exist because LevelPanel has a field for each; the level cells are put only on the
  // second.
  SceneObject* strips[2] = {nullptr, nullptr};
  for (int s = 0; s < 2; ++s) {
    strips[s] = Node(view, s == 0 ? "SlidingRectTrans" : "SlidingRectTrans2", AnchorPreset::TopLeft, {0, 0},
                     {900.0f * pages, 440});
    strips[s]->SetActive(s == 1);  // the other map order is never shown
  }
  lp->SlidingRectTrans = strips[0]->GetComponent<ui::RectTransform>();
  lp->SlidingRectTrans2 = strips[1]->GetComponent<ui::RectTransform>();
  for (int i = 0; i < 16; ++i) {
    const int page = i / kPerPage, k = i % kPerPage;
    // Four columns by two rows on a page. Level 13 is page 1, k = 5, so x = 900 + 20 + 220 = 1140
    // and y = -20 - 210 = -230.
    SceneObject* c = Node(strips[1], ("Level" + std::to_string(i)).c_str(), AnchorPreset::TopLeft,
                          {page * 900.0f + 20 + (k % 4) * 220.0f, -20 - (k / 4) * 210.0f}, {200, 190});
    Panel(c, kCell, "rounded");
    // Hides the list before starting the level. The same i picks the displayed name and the level
    // played, so the two keep to one numbering.
    c->AddComponent<ui::Button>()->onClick.AddListener([menu, i, panel = Ref<SceneObject>(panel)] {
      if (panel) panel->SetActive(false);
      if (menu) menu->PlayNormalLevel(i);
    });
    Picture(c, "Map", AnchorPreset::Top, {0, -14}, {96, 96}, Icon("play"), kBlue);
    const CatalogueEntry* e = Catalogue::ByKeyIndex(i);
    Text(c, "Name", AnchorPreset::Bottom, {0, 8}, {190, 70}, e ? std::string(e->displayName) : "?", 26, kInk)
        ->autoSize = true;
  }
  // Adds one slide position and one dot for each page, so the lists stay the same length. The dots
  // are centred: with two pages they sit at -25 and 25.
  for (int p = 0; p < pages; ++p) {
    lp->SlidePositions.push_back(-900.0f * p);
    lp->PageImages.emplace_back(Picture(card, "PageDot", AnchorPreset::Bottom,
                                        {(p - (pages - 1) * 0.5f) * 50.0f, 40}, {30, 30}, UiSprite("circle"),
                                        kBlue));
  }
  lp->PageOn = UiSprite("circle");
  lp->PageOff = UiSprite("ring");
  Ref<LevelPanel> lpRef = lp;
  ui::Image* left = IconButton(card, "LeftBtn", AnchorPreset::Left, {20, 0}, 90, "arrow", [lpRef] {
    if (lpRef) lpRef->LeftClicked();
  });
  // Only the picture is mirrored, so the same arrow icon points left while the button round it
  // keeps its normal scale.
  left->transform().SetLocalScale(Vec3(-1, 1, 1));
  // IconButton returns the inner picture; its parent is the button, which is what LevelPanel must
  // hold to show or hide the arrow as a whole.
  lp->LeftBtn = left->transform().parent()->gameObject();
  lp->RightBtn = IconButton(card, "RightBtn", AnchorPreset::Right, {-20, 0}, 90, "arrow",
                            [lpRef] {
                              if (lpRef) lpRef->RightClicked();
                            })
                     ->transform()
                     .parent()
                     ->gameObject();
  Ref<SceneObject> p = panel;
  IconButton(card, "Close", AnchorPreset::TopRight, {-20, -20}, 80, "close", [p] {
    if (p) p->SetActive(false);
  });
  ui::Button* open = ButtonNode(home, "LevelPanelButton", AnchorPreset::BottomLeft, {180, 30}, {300, 80},
                                kBlue, nullptr, [p] {
                                  if (p) p->SetActive(true);
                                });
  Text(open->gameObject(), "Caption", AnchorPreset::Stretch, {0, 0}, {0, 0}, "ALL LEVELS", 36, kWhite);
  mc.LevelPanelButton = open->gameObject();
}

// Each half is skipped when the menu has no such panel, so either can be absent.
void WireSmallPanels(MainMenuController& mc, const Menu& menu) {
  // The locked tournament's panel closes itself.
  if (SceneObject* locked = mc.TournamentLockedPanel.get()) {
    auto* dismiss = locked->AddComponent<TournamentUnlockPanel>();
    Ref<TournamentUnlockPanel> d = dismiss;
    // Without a child named Card the panel still gets its component, but no close button.
    if (Transform* card = locked->transform().Find("Card"))
      IconButton(card->gameObject(), "Close", AnchorPreset::TopRight, {-20, -20}, 80, "close", [d] {
        if (d) d->Diss();
      });
  }
  // While the players are counted: a crown video button, on some draws.
  if (SceneObject* extra = mc.AditionalBtns.get()) {
    auto* panel = extra->AddComponent<GatherongAditonalPanel>();
    ui::Button* crown =
        ButtonNode(extra, "CrownVideoBtn", AnchorPreset::Right, {0, 90}, {300, 90}, kRed, nullptr, [menu] {
          if (menu) menu->GetCrownVideoClicked();
        });
    Picture(crown->gameObject(), "Video", AnchorPreset::Left, {16, 0}, {56, 56}, Icon("video"), kWhite);
    Text(crown->gameObject(), "Caption", AnchorPreset::Stretch, {40, 0}, {0, 0}, "FREE CROWN", 36, kWhite);
    panel->MenuVariableButtons.emplace_back(crown->gameObject());
    // Starts hidden; the panel component has it in its list and decides when it appears.
    crown->gameObject()->SetActive(false);
  }
}

}  // namespace

void BuildShopAndMenuCharacters(MainMenuController& mc, SceneObject* canvas, SceneObject* safe) {
  // The world shows through the menu now: the flat backdrop becomes the camera's clear colour.
  if (Transform* back = canvas->transform().Find("Background")) back->gameObject()->SetActive(false);
  if (Camera* cam = Camera::main()) {
    cam->clearFlags = CameraClearFlags::kSolidColor;
    cam->backgroundColor = kMenuPurple;
    cam->fogDensity = 0;
    // Clears only the preview layer's bit and keeps the rest of the camera's mask.
    cam->cullingMask &= ~(1u << DancePreviews::kLayer);  // the dance cells' figures are not the menu's
  }
  const Menu menu = &mc;
  SceneObject* shopObject = SceneObject::Create("ShopManager");
  shopObject->SetActive(false);  // set up once every field is in
  auto* shop = shopObject->AddComponent<ShopManager>();
  const Shop self = shop;

  // Where the stand goes: the free column between the map and the play column, on every screen.
  SceneObject* spot = Node(safe, "StandSpot", AnchorPreset::Center, {200, 0}, {360, 540});
  BuildStand(*shop, spot);
  BuildShopScreen(*shop, mc, canvas, safe, self, menu);
  // Index 0 is the home screen, which carries the button that opens the list. Without it there is
  // no way in, so the list is not built.
  if (!mc.Screens.empty() && mc.Screens[0]) BuildLevelPanel(mc, canvas, mc.Screens[0].get(), menu);
  WireSmallPanels(mc, menu);
  // The shop prepares itself before screen 4 is shown, so the screen's own enable step finds it
  // already opened.
  mc.OnShopOpened = [self, menu] {
    if (self) self->OpenShop();
    if (menu) {
      menu->SetSideButtonSprite(2);
      menu->OnSCreenClicked(4);
    }
  };
  // Must stay the last step: activation starts the shop's lifecycle, which relies on the lists and
  // references filled above.
  shopObject->SetActive(true);
}

}  // namespace wobble
