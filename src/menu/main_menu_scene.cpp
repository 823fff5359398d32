/*
 * Builds the main menu's object tree in code and hands the pieces to MainMenuController through
 * its public fields. The controller's object is created inactive, the builders fill its lists in
 * the index order its methods expect, and it is activated at the very end, when its set-up can
 * read complete lists. Hub parts go under a safe-area node and round panels directly under the
 * canvas. Buttons reach the controller through a Ref, and the pass track, shop, daily reward and
 * social parts are joined on by hooks once the basic layout stands.
 */
#include "menu/main_menu_scene.hpp"

#include <string>

#include "core/catalogue.hpp"
#include "core/level_manager.hpp"
#include "daily/daily_reward_system.hpp"
#include "flow/process_services.hpp"
#include "flow/ui_kit.hpp"
#include "menu/main_menu_controller.hpp"
#include "menu/menu_rules.hpp"
#include "pass/mover_rp.hpp"
#include "pass/pass_track_scene.hpp"
#include "platform/render/camera.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/safe_area.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/text_field.hpp"
#include "services/outside_links.hpp"
#include "services/social_like.hpp"
#include "shop/shop_manager.hpp"
#include "shop/shop_scene.hpp"

namespace wobble {
namespace {

using ui::AnchorPreset;
using namespace ui_kit;
using Self = Ref<MainMenuController>;

const Color kShade{0.1f, 0.08f, 0.2f, 0.75f};
// The number of slots per map, and also of pictures per list in BuildHome, so key indices 0 to 15
// have a picture. BuildMap lays them out four to a row.
constexpr int kSlots = 16;

// A press that reaches the controller while it lives.
std::function<void()> Call(Self self, void (MainMenuController::*method)()) {
  return [self, method] {
    if (self) (self.get()->*method)();
  };
}

// A counter pill: an icon and a number.
ui::Label* Counter(SceneObject* parent, const char* name, Vec2 at, ui::SpriteRef icon) {
  SceneObject* pill = Node(parent, name, AnchorPreset::TopRight, at, {260, 90});
  Panel(pill, kShade, "capsule");
  Picture(pill, "Icon", AnchorPreset::Left, {8, 0}, {78, 78}, std::move(icon), kWhite);
  ui::Label* l = Text(pill, "Count", AnchorPreset::Stretch, {0, 0}, {0, 0}, "0", 52, kWhite);
  // The left inset clears the icon, which starts at 8 and is 78 wide: it ends at 86, leaving a gap
  // of 6 before the number.
  l->GetComponent<ui::RectTransform>()->SetInsets(92, 0, 24, 0);
  l->alignment = ui::TextAlignment::Right;
  l->wrap = false;  // a long balance shrinks to fit rather than breaking over two lines
  l->autoSize = true;
  return l;
}

// A side-bar button whose round background shows the on or off picture.
ui::Image* SideButton(SceneObject* bar, const char* name, float y, const char* icon,
                      std::function<void()> press) {
  ui::Image* glyph = IconButton(bar, name, AnchorPreset::Top, {0, y}, 110, icon, std::move(press));
  // IconButton returns the glyph, but the picture that changes with the selection is the
  // background on its parent, so that image is returned for SetSideButtonSprite to swap.
  return glyph->transform().parent()->gameObject()->GetComponent<ui::Image>();
}

// The icon and the caption scale with the button's height: at 110 the icon is 66 square, the text
// 37.4 high and the caption is shifted 33 to the right to make room for the icon.
ui::Button* VideoButton(SceneObject* parent, const char* name, AnchorPreset preset, Vec2 at, Vec2 size,
                        Color color, const char* caption, std::function<void()> press) {
  ui::Button* b = ButtonNode(parent, name, preset, at, size, color, nullptr, std::move(press));
  Picture(b->gameObject(), "Video", AnchorPreset::Left, {18, 0}, {size.y * 0.6f, size.y * 0.6f},
          Icon("video"), kWhite);
  ui::Label* l = Text(b->gameObject(), "Caption", AnchorPreset::Stretch, {size.y * 0.3f, 0}, {0, 0}, caption,
                      size.y * 0.34f, kWhite);
  l->outlineWidth = 3;
  l->outlineColor = {0, 0, 0, 0.35f};
  return b;
}

// A centred modal: a dimmed backdrop that eats presses and a card.
SceneObject* Modal(SceneObject* canvas, const char* name, const char* title, SceneObject** card) {
  // Returns the whole panel, which is what gets shown and hidden, and gives the card back through
  // the last parameter so the caller can add its contents.
  SceneObject* panel = Screen(canvas, name);
  Panel(panel, {0.04f, 0.03f, 0.12f, 0.7f}, "white");
  *card = Node(panel, "Card", AnchorPreset::Center, {0, 0}, {820, 520});
  Panel(*card, kPanel);
  Text(*card, "Title", AnchorPreset::Top, {0, -30}, {760, 110}, title, 68, kInk);
  return panel;
}

void BuildTopBar(MainMenuController& mc, SceneObject* canvas, const Self& self) {
  SceneObject* badge = Node(canvas, "XpBadge", AnchorPreset::TopLeft, {30, -20}, {120, 120});
  Picture(badge, "Star", AnchorPreset::Stretch, {0, 0}, {0, 0}, Icon("star"), kAccent);
  // The texts here are placeholders: SetXp writes the real level, bar and detail when the
  // controller starts.
  mc.XPlevelText = Text(badge, "XPlevelText", AnchorPreset::Center, {0, -4}, {100, 70}, "0", 46, kWhite);
  mc.XPlevelText->outlineWidth = 4;
  SceneObject* barBack = Node(canvas, "XpBarBack", AnchorPreset::TopLeft, {160, -50}, {360, 56});
  Panel(barBack, kShade, "capsule");
  mc.XpBar = XpBarFill(barBack);
  mc.XpDetailText = Text(barBack, "XpDetailText", AnchorPreset::Stretch, {0, 0}, {0, 0}, "0/50", 34, kWhite);
  mc.XpDetailText->outlineWidth = 3;

  // The player: a greeting with the name, the name field and the selected character's props.
  SceneObject* player = Node(canvas, "Player", AnchorPreset::Top, {0, -20}, {520, 120});
  Panel(player, kShade, "rounded");
  mc.UserNameGreeting = Text(player, "Greeting", AnchorPreset::Top, {0, -4}, {500, 50}, "", 34, kAccent);
  SceneObject* field = Node(player, "UserNameInput", AnchorPreset::Bottom, {0, 10}, {440, 60});
  Panel(field, kWhite, "rounded_small");
  ui::Label* typed = Text(field, "Text", AnchorPreset::Stretch, {0, 0}, {0, 0}, "", 38, kInk);
  auto* input = field->AddComponent<ui::TextField>();
  input->textComponent = typed;
  // Limits what can be typed; the cleaning of the name happens in SetUserName.
  input->characterLimit = 16;
  // Runs when editing ends and not per keystroke, so an unfinished name is not stored. SetUserName
  // then writes the cleaned form back into this same field.
  input->onEndEdit.AddListener([self](const std::string& name) {
    if (self) self->SetUserName(name);
  });
  mc.UserNameInputText = input;
  // Adds a pair of pictures to a list, mirrored around the player panel. At 300 from the centre
  // and 70 wide they begin at 265, just outside the panel's half width of 260.
  auto props = [&](std::vector<Ref<SceneObject>>& list, const char* name, const char* icon, Color c) {
    for (int side = -1; side <= 1; side += 2)
      list.emplace_back(
          Picture(player, name, AnchorPreset::Center, {side * 300.0f, 0}, {70, 70}, Icon(icon), c)
              ->gameObject());
  };
  // All three pairs sit in the same two places, which works because ProbsSetActive shows at most
  // one list at a time.
  props(mc.BatManItems, "BatManItem", "star", kAccent);
  props(mc.WonderWomanItems, "WonderWomanItem", "heart", kRed);
  props(mc.DeadPollItems, "DeadPollItem", "sparkle", kRed);

  mc.CoinsText.emplace_back(
      Counter(canvas, "Coins", {-30, -30}, ui::SpriteRef::Named("CoinOutline", "coin")));
  // Placed left of the coins: the offset of 30, a pill of 260 and a gap of 20 make 310.
  mc.CrownCount.emplace_back(
      Counter(canvas, "Crowns", {-310, -30}, ui::SpriteRef::Named("CrownOutline", "crown")));
}

// The order of the insertions into SideButtonsImages matters: home is 0, pass track 1 and shop 2,
// and SetSideButtonSprite addresses them by these numbers.
void BuildSideBars(MainMenuController& mc, SceneObject* canvas, const Self& self) {
  SceneObject* left = Node(canvas, "SideBar", AnchorPreset::Left, {30, -60}, {130, 640});
  mc.SideButtonsImages.emplace_back(SideButton(left, "Home", 0, "home", [self] {
    if (!self) return;
    self->OnSCreenClicked(0);
    self->SetSideButtonSprite(0);
  }));
  mc.SideButtonsImages.emplace_back(
      SideButton(left, "PassTrack", -140, "trophy", Call(self, &MainMenuController::UI_OnRpBtn)));
  mc.SideButtonsImages.emplace_back(
      SideButton(left, "Shop", -280, "cart", Call(self, &MainMenuController::ShopClicked)));
  // This button and the next are not kept in the list, so their backgrounds do not change with the
  // selected screen.
  SideButton(left, "DailyReward", -420, "gift", Call(self, &MainMenuController::DailyRewardClicked));
  SideButton(left, "Tutorial", -560, "info", Call(self, &MainMenuController::PlayTutorialLevel));
  // One on and one off picture for each of the three listed buttons. A button without an off
  // picture would stay lit after another one is chosen.
  for (int i = 0; i < 3; ++i) {
    mc.SideButtonsImagesOn.push_back(UiSprite("circle"));
    mc.SideButtonsImagesOff.push_back(UiSprite("ring"));
  }

  SceneObject* right = Node(canvas, "SettingsBar", AnchorPreset::Right, {-30, -60}, {130, 640});
  // Here the glyph itself is kept, not the background, because the setting is shown by changing
  // the icon. The icon given now is provisional; Start replaces it with the one for the stored
  // setting.
  mc.SoundOnOffImage = IconButton(right, "Sound", AnchorPreset::Top, {0, 0}, 110, "sound_on",
                                  Call(self, &MainMenuController::SoundToggle));
  mc.VibrationOnOffImage = IconButton(right, "Vibration", AnchorPreset::Top, {0, -140}, 110, "vibration",
                                      Call(self, &MainMenuController::VibrationToggle));
  mc.SoundOnSprite = Icon("sound_on");
  mc.SoundOffSprite = Icon("sound_off");
  mc.VibrationOnSprite = Icon("vibration");
  mc.VibrationOffSprite = Icon("vibration_off");
  const Settings& settings = Settings::Get();
  // Makes a link button and keeps its outer object in the slot, since hiding the glyph alone would
  // leave an empty round button that still takes presses.
  auto link = [&](Ref<SceneObject>& slot, const char* name, float y, const char* icon,
                  const std::string& value, void (MainMenuController::*method)()) {
    slot = IconButton(right, name, AnchorPreset::Top, {0, y}, 90, icon, Call(self, method))
               ->transform()
               .parent()
               ->gameObject();
    slot->SetActive(LinkShown(value));  // an empty or unopenable link hides its button
  };
  link(mc.MoreGamesBtn, "MoreGames", -290, "play", settings.moreGamesLink,
       &MainMenuController::UI_M_OnOpenGameLink);
  link(mc.PrivacyBtn, "Privacy", -400, "info", settings.privacyPolicyLink,
       &MainMenuController::UI_M_OnOpenPrivacyLink);
  link(mc.TermsOfUseBtn, "TermsOfUse", -510, "check", settings.termsOfUseLink,
       &MainMenuController::UI_M_OnOpenTermsOfUseLink);
  // Both bars are hidden together when the shop screen opens and come back with any other screen.
  mc.MenuGeneralItems = {left, right};
}

// The map: four rows of four slots, each a card with the level's picture, name and crown.
SceneObject* BuildMap(MainMenuController& mc, SceneObject* home, const Self& self, const char* name,
                      bool used) {
  SceneObject* map = Node(home, name, AnchorPreset::Left, {180, -70}, {780, 680});
  for (int i = 0; i < kSlots; ++i) {
    // Slot 6 gives row 1 and column 2, so its card lies at x 392 and y -170. Steps of 196 and 170
    // leave a gap of 12 between cards of 184 by 158.
    const int row = i / 4, col = i % 4;
    SceneObject* card = Node(map, ("MapSlot" + std::to_string(i)).c_str(), AnchorPreset::TopLeft,
                             {col * 196.0f, -row * 170.0f}, {184, 158});
    Panel(card, kPanel, "rounded");
    auto* b = card->AddComponent<ui::Button>();
    // Passes the slot number and not a level id, because the order that maps one to the other is
    // chosen later by the controller. The index is captured by value, so each card keeps its own.
    b->onClick.AddListener([self, i] {
      if (self) self->PlayNormalLevel(i);
    });
    ui::Image* picture = Picture(card, "Map", AnchorPreset::Top, {0, -10}, {84, 84}, Icon("play"), kBlue);
    ui::Image* crown = Picture(card, "Crown", AnchorPreset::TopRight, {-6, -6}, {48, 48}, Icon("crown"),
                               {0.8f, 0.8f, 0.86f, 1});
    // A key index without a catalogue entry gives null, and the card then shows a question mark.
    const CatalogueEntry* e = Catalogue::ByKeyIndex(i);
    ui::Label* caption = Text(card, "Name", AnchorPreset::Bottom, {0, 8}, {176, 56},
                              e ? MenuRules::MapCaption(e->displayName) : "?", 26, kInk);
    caption->autoSize = true;
    (used ? mc.Maps2 : mc.Maps).emplace_back(picture);
    (used ? mc.Crowns2 : mc.Crowns).emplace_back(crown);
  }
  return map;
}

void BuildHome(MainMenuController& mc, SceneObject* canvas, const Self& self) {
  SceneObject* home = Screen(canvas, "HomeScreen", true);
  // Both maps are built in the same place. Start2 hides the first and shows the second, whose
  // pictures and crowns are the ones it updates.
  mc.LevelSequenceA = BuildMap(mc, home, self, "LevelSequenceA", false);
  mc.LevelSequenceB = BuildMap(mc, home, self, "LevelSequenceB", true);
  // These lists are read by key index, not by slot, so they must cover every index the order can
  // name; the controller skips a picture that is not there.
  for (int k = 0; k < kSlots; ++k) {
    mc.OpenMaps.push_back(Icon("play"));
    mc.OffMaps.push_back(Icon("lock"));
  }
  mc.OnCrown = ui::SpriteRef::Named("CrownOutline", "crown");
  mc.OffCrown = Icon("crown");  // a plain white crown: not earned yet

  SceneObject* side = Node(home, "PlayColumn", AnchorPreset::Right, {-180, -70}, {380, 680});
  // Passes 0 to mark a fresh start from the button; the controller itself passes 1 when it takes
  // up a tournament on entry.
  ui::Button* tournament =
      ButtonNode(side, "TournamentButton", AnchorPreset::Top, {0, 0}, {380, 220}, kAccent, nullptr, [self] {
        if (self) self->TournamentPlayClicked(0);
      });
  mc.TournamentButtonImage = tournament->GetComponent<ui::Image>();
  mc.OnTournament = UiSprite("button");
  mc.OffTournament = UiSprite("rounded");
  ui::Label* title = Text(tournament->gameObject(), "Caption", AnchorPreset::Top, {0, -30}, {350, 90},
                          "TOURNAMENT", 50, kWhite);
  title->outlineWidth = 4;
  title->wrap = false;
  title->autoSize = true;
  Picture(tournament->gameObject(), "Crown", AnchorPreset::Bottom, {-40, 24}, {70, 70},
          ui::SpriteRef::Named("CrownOutline", "crown"), kWhite);
  // Fixed text: the crown actually charged is taken in TournamentPlayClicked, so a change of price
  // has to be made in both places.
  Text(tournament->gameObject(), "Cost", AnchorPreset::Bottom, {40, 24}, {100, 70}, "1", 52, kWhite)
      ->outlineWidth = 4;
  // The crown that flies up from the button when one is spent.
  SceneObject* crownAnim = Node(side, "CrownAnim", AnchorPreset::Top, {0, -40}, {200, 80});
  ui::Label* minus = Text(crownAnim, "Label", AnchorPreset::Stretch, {0, 0}, {0, 0}, "-1", 64, kRed);
  // Starts transparent and inactive; StartCrownAnim activates the object and fades the label in
  // when a crown is spent.
  minus->color.a = 0;
  crownAnim->SetActive(false);
  mc.CrownAnim = crownAnim->GetComponent<ui::RectTransform>();

  // The next level at once, for a player who does not pick one.
  ButtonNode(side, "PLAY", AnchorPreset::Top, {0, -250}, {380, 130}, kGreen, "PLAY", [self] {
    if (self) self->QuickPlayClicked();
  })->focusFirst = true;
  // Kept as an object so that Start2 can hide it when no level is left to unlock.
  mc.UnlockNextLevelBtn =
      VideoButton(side, "UnlockNextLevelBtn", AnchorPreset::Top, {0, -410}, {380, 110}, kBlue, "UNLOCK NEXT",
                  Call(self, &MainMenuController::SkipToNextLevelVideoClicked))
          ->gameObject();
  // This button and the next share one position, so at most one may be visible. The order counts:
  // SetVariableButtons shows entry 0, and Start2 makes sure that entry 1 is hidden.
  mc.MenuVariableButtons.emplace_back(VideoButton(side, "FreeCrownBtn", AnchorPreset::Top, {0, -545},
                                                  {380, 110}, kRed, "FREE CROWN",
                                                  Call(self, &MainMenuController::GetCrownVideoClicked))
                                          ->gameObject());
  mc.MenuVariableButtons.emplace_back(VideoButton(side, "FreeVideoBtn", AnchorPreset::Top, {0, -545},
                                                  {380, 110}, kRed, "WATCH",
                                                  Call(self, &MainMenuController::UI_OnRewardedBtn))
                                          ->gameObject());
  // The nulls keep the later screen numbers in place, up to 4 for the shop. Show skips a null
  // entry, so picking a number with no screen hides the others and shows nothing.
  mc.Screens = {home, nullptr, nullptr, nullptr, nullptr};
}

void BuildRoundPanels(MainMenuController& mc, SceneObject* canvas, const Self& self) {
  // The round reveal (added screen 3).
  SceneObject* reveal = Screen(canvas, "RoundReveal");
  // Fully opaque, unlike the tap panel and the modals, so nothing of the hub shows through during
  // the reveal.
  Panel(reveal, {0.3f, 0.24f, 0.62f, 1}, "white");
  Text(reveal, "Caption", AnchorPreset::Top, {0, -70}, {1400, 100}, "NEXT ROUND", 64, kWhite);
  mc.ChosenMap =
      Picture(reveal, "ChosenMap", AnchorPreset::Center, {0, 90}, {300, 300}, Icon("play"), kAccent);
  // The name and the description start empty and are filled by Reveal for each section.
  mc.LevelNameText =
      Text(reveal, "LevelNameText", AnchorPreset::Center, {0, -130}, {1400, 130}, "", 100, kAccent);
  mc.LevelNameText->outlineWidth = 6;
  mc.LevelDescriptionText =
      Text(reveal, "LevelDescriptionText", AnchorPreset::Center, {0, -240}, {1400, 80}, "", 48, kWhite);
  // Three nulls put the reveal at index 3, the number the controller uses to show it.
  mc.AddedScreens = {nullptr, nullptr, nullptr, reveal};

  mc.AditionalBtns = Node(canvas, "AditionalBtns", AnchorPreset::Bottom, {0, 60}, {900, 80});
  Text(mc.AditionalBtns.get(), "Hint", AnchorPreset::Stretch, {0, 0}, {0, 0}, "Get ready!", 48, kWhite)
      ->outlineWidth = 4;
  // Hidden until a round start brings it up 1.3 seconds into the count.
  mc.AditionalBtns->SetActive(false);

  // Tapping anywhere starts the round.
  SceneObject* tap = Screen(canvas, "TapToStartPanel");
  Panel(tap, {0.04f, 0.03f, 0.12f, 0.35f}, "white");
  // A fully transparent button stretched over the panel, so a tap anywhere on it counts. It raises
  // the flag that lets the held load activate, and the controller shows the panel only once that
  // load has been started.
  ui::Button* start = ButtonNode(tap, "TapToStart", AnchorPreset::Stretch, {0, 0}, {0, 0}, {0, 0, 0, 0},
                                 nullptr, Call(self, &MainMenuController::GoToGamePlay));
  ui::Label* l = Text(start->gameObject(), "Caption", AnchorPreset::Bottom, {0, 120}, {1200, 120},
                      "TAP TO START", 90, kWhite);
  l->outlineWidth = 6;
  mc.TapToStartPanel = tap;

  // Reused for both modals: the second call to Modal overwrites it, so everything for the crown
  // card must be added before that.
  SceneObject* card = nullptr;
  mc.CrownRewardPanel = Modal(canvas, "CrownRewardPanel", "NO CROWNS LEFT", &card);
  Text(card, "Hint", AnchorPreset::Center, {0, 40}, {760, 80}, "Watch a video for a crown", 42, kInk);
  VideoButton(card, "GetCrownBtn", AnchorPreset::Bottom, {0, 60}, {480, 130}, kGreen, "GET A CROWN",
              Call(self, &MainMenuController::GetCrownVideoClicked));
  // The close button holds the panel itself and not the controller, and tests the Ref in case the
  // panel has been destroyed.
  Ref<SceneObject> panel = mc.CrownRewardPanel;
  IconButton(card, "Close", AnchorPreset::TopRight, {-20, -20}, 80, "close", [panel] {
    if (panel) panel->SetActive(false);
  });
  mc.TournamentLockedPanel = Modal(canvas, "TournamentLockedPanel", "TOURNAMENT LOCKED", &card);
  VideoButton(card, "UnlockBtn", AnchorPreset::Bottom, {0, 60}, {480, 130}, kGreen, "UNLOCK",
              Call(self, &MainMenuController::BattelRoyleUnLockVideoClicked));
}

}  // namespace

// The order of the steps is part of the contract. Services come first, then the basic hub, then
// the parts that attach to it and look up its nodes, and the controller is switched on last.
void BuildMainMenuScene(Scene&) {
  EnsureProcessServices();
  SceneObject* cam = SceneObject::Create("MenuCamera");
  cam->AddComponent<Camera>()->backgroundColor = {0.46f, 0.72f, 0.98f, 1};

  SceneObject* managerObject = SceneObject::Create("MainMenuController");
  managerObject->SetActive(false);  // it subscribes and sets up once every field is in
  auto* mc = managerObject->AddComponent<MainMenuController>();
  // A Ref to share with all the button closures; each tests it, so a press that outlives the
  // controller does nothing.
  const Self self = mc;

  SceneObject* canvas = SceneObject::Create("MenuCanvas");
  auto* c = canvas->AddComponent<ui::Canvas>();
  c->sortOrder = 10;
  Node(canvas, "Background", AnchorPreset::Stretch, {0, 0}, {0, 0})->AddComponent<ui::Image>()->color = {
      0.30f, 0.24f, 0.62f, 1};
  // The hub keeps out of a phone's notch and bars; the round panels' dimmers cover the whole screen.
  SceneObject* safe = Node(canvas, "SafeArea", AnchorPreset::Stretch, {0, 0}, {0, 0});
  // The node is stretched over the canvas and this component keeps it inside the usable area, so
  // the builders below can place things from its edges without knowing the device.
  safe->AddComponent<ui::SafeAreaPanel>();
  BuildHome(*mc, safe, self);
  BuildTopBar(*mc, safe, self);
  BuildSideBars(*mc, safe, self);
  BuildRoundPanels(*mc, canvas, self);
  MoverRp* passTrack = BuildPassTrack(*mc, canvas, safe);  // screen 1, opened by the pass button
  // The social follow reward's button in the settings column and its panel.
  SocialLike* social = nullptr;
  // Found by name, so the string must match the node made in BuildSideBars. After a rename the
  // follow button would silently be missing and social would stay null.
  if (Transform* bar = safe->transform().Find("SettingsBar"))
    social = BuildSocialFollow(bar->gameObject(), canvas);
  HookDailyReward(*mc);  // the gift button's calendar, also opened on entry while a reward waits
  // Comes before the two blocks below because they ask for the ShopManager instance and its stand.
  BuildShopAndMenuCharacters(*mc, canvas, safe);
  // A character or trail granted by the follow reward or the calendar shows in the shop's marks at once.
  if (ShopManager* shop = ShopManager::Instance()) {
    const Ref<ShopManager> refresh = shop;
    // One closure serves both sources of rewards. The daily reward hook is not held by an object
    // of this scene, so it may be called when the shop is gone; the Ref then turns the call into
    // nothing.
    auto update = [refresh] {
      if (refresh) refresh->UpdateUnlocksAndSelected();
    };
    if (social) social->UpdateUnlocksAndSelected = update;
    DailyRewardSystem::OnItemsGranted = update;
  }
  // The pass button hides the shop's stand, which the track shows again when it closes.
  if (ShopManager* shop = ShopManager::Instance(); shop && passTrack) {
    passTrack->standObject = shop->StandTrans;
    const Ref<SceneObject> stand = shop->StandTrans;
    // Wraps the hook instead of replacing it. The previous function is moved into the closure
    // before the assignment takes place, so it is still run after the stand is hidden. The pass
    // button reads the hook at press time and therefore gets the wrapped one.
    mc->OnPassTrackOpened = [stand, opened = std::move(mc->OnPassTrackOpened)] {
      if (stand) stand->SetActive(false);
      if (opened) opened();
    };
  }
  // Nothing that fills the controller may come after this: Start2 takes the number of levels from
  // the size of Maps2 and the number of slots from Crowns2, and would miss anything added later.
  managerObject->SetActive(true);
}

}  // namespace wobble
