/*
 * Builds the gameplay scene in code: light, overview camera, player, follow camera, round
 * controller and HUD, each wired to the others through plain field assignments. The controller's
 * object is kept inactive while its references are filled in and is activated last, once the HUD
 * exists. From then on control comes back through the HUD: its buttons call GameController, Retry
 * or UIController, and every handler tests its target at press time. A developer key, if set,
 * steers the LevelManager to a normal round before anything is created.
 */
#include "round/gameplay_scene.hpp"

#include "ads/ads_manager.hpp"
#include "characters/camera_controller.hpp"
#include "characters/hand_contact.hpp"
#include "characters/id_card.hpp"
#include "characters/skins.hpp"
#include "characters/velk_controller.hpp"
#include "core/catalogue.hpp"
#include "core/level_manager.hpp"
#include "flow/process_services.hpp"
#include "flow/ui_kit.hpp"
#include "levels/particles_manager.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/scene/template_loader.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/safe_area.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/touch_controls_view.hpp"
#include "round/game_controller.hpp"
#include "round/retry.hpp"
#include "round/ui_controller.hpp"
#include "services/graphics_quality_manager.hpp"
#include "services/haptics_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {
namespace {

using ui::AnchorPreset;
using namespace ui_kit;

// A counter panel at the top centre: "QUALIFIED / 3/10" and the like.
SceneObject* CounterPanel(SceneObject* hud, const char* name, Ref<ui::Label>& text, Color accent) {
  SceneObject* holder = Node(hud, name, AnchorPreset::Top, {0, -30}, {420, 170});
  Panel(holder, kPanel);
  SceneObject* stripe = Node(holder, "Stripe", AnchorPreset::StretchHorizontal, {0, 0}, {0, 12});
  // These anchors replace the preset's: both corners at y = 1 and x running from 0 to 1 pin the
  // stripe to the panel's top edge at full width.
  stripe->GetComponent<ui::RectTransform>()->SetAnchors({0, 1}, {1, 1});
  Panel(stripe, accent, "rounded_small");
  text = Text(holder, "Count", AnchorPreset::Stretch, {0, -6}, {0, 0}, "", 40, kInk);
  // Hidden until a count needs showing; UIController's update methods activate the holder on first
  // use.
  holder->SetActive(false);
  return holder;
}

// Looked up on every press instead of being captured by the handlers, so a button pressed when
// there is no controller does nothing.
GameController* Controller() {
  return GameController::Instance();
}

// Fills in the UIController's fields as it creates the nodes. It runs while the GameController's
// object is still inactive, so nothing here may need a running round; the handlers only look for
// one when pressed.
void BuildHud(UIController& ui) {
  SceneObject* canvasObject = ui.gameObject();
  auto* canvas = canvasObject->AddComponent<ui::Canvas>();
  canvas->sortOrder = 10;

  // The countdown.
  ui.MenuScreen = Screen(canvasObject, "MenuScreen");
  // The opening text stays only until CountingPanel overwrites this same label with its steps.
  ui.CountdownText =
      Text(ui.MenuScreen, "Countdown", AnchorPreset::Center, {0, 120}, {900, 300}, "GET READY", 120, kAccent);
  ui.CountdownText->outlineWidth = 6;
  ui.CountdownText->outlineColor = kInk;
  // The count runs from the panel's OnEnable, so showing MenuScreen is what starts it.
  ui.MenuScreen->AddComponent<CountingPanel>()->Number = ui.CountdownText;

  // In-round HUD: counters at the top centre, pause at the top left, the grab icon and the head arrow.
  ui.GamePlayScreen = Screen(canvasObject, "GamePlayScreen");
  // Starts at alpha 0, so the HUD can be active and updated without being seen until the group's
  // alpha is raised.
  ui.GamePlayScreen->AddComponent<ui::CanvasGroup>()->alpha = 0;
  ui.GamePlayScreen->AddComponent<ui::SafeAreaPanel>();  // the pause button and counters clear a notch
  // The three counter panels share one spot, {0, -30} from the top centre, so only one should show
  // at a time. UIController keeps qualification and elimination apart by activating either of them
  // only while both are inactive.
  ui.QualificationHolder =
      CounterPanel(ui.GamePlayScreen, "QualificationHolder", ui.QualificationResultCountText, kGreen);
  ui.EliminationHolder =
      CounterPanel(ui.GamePlayScreen, "EliminationHolder", ui.EliminationResultCountText, kRed);
  ui.TeamHolder = CounterPanel(ui.GamePlayScreen, "TeamHolder", ui.TeamResultCountText, kBlue);
  // A child of TeamHolder, so it is visible only with that panel; UIController::ShowClock
  // activates the parent for this reason.
  ui._ClockText =
      Text(ui.TeamHolder, "Clock", AnchorPreset::Bottom, {0, -50}, {300, 70}, "3:00", 44, {1, 1, 1, 1});
  // IconButton returns the icon's image, not the button, which is why the button is then searched
  // for through the parents.
  auto* pause = IconButton(ui.GamePlayScreen, "Pause", AnchorPreset::TopLeft, {40, -40}, 130, "pause", [] {
    if (GameController* gc = Controller()) gc->GamePause();
  });
  // The arrows and the controller steer the character while the round runs: the focus stays off it.
  pause->gameObject()->GetComponentInParent<ui::Button>()->navigable = false;
  // The stick on the left, Jump, Grab and Dive on the right, the camera drag on the rest.
  Input::touchControls().SetEnabled(true);
  Node(ui.GamePlayScreen, "TouchControls", AnchorPreset::Stretch, {0, 0}, {0, 0})
      ->AddComponent<ui::TouchControlsView>();
  ui.GrabIcon = Node(ui.GamePlayScreen, "GrabIcon", AnchorPreset::BottomLeft, {0, 0}, {120, 120});
  auto* grab = ui.GrabIcon->AddComponent<ui::Image>();
  grab->sprite = Icon("grab");
  grab->color = kAccent;
  // Takes no raycasts, so the icon cannot swallow a touch meant for the controls around it.
  grab->raycastTarget = false;
  ui.GrabIcon->SetActive(false);
  // Marks the player's head: the camera puts it at a screen point, so it is centred there and points down.
  SceneObject* arrow = Node(ui.GamePlayScreen, "HeadArrow", AnchorPreset::BottomLeft, {0, 0}, {70, 70});
  arrow->GetComponent<ui::RectTransform>()->pivot = {0.5f, 0.5f};
  arrow->transform().SetLocalEulerAngles({0, 0, -90});
  ui.HeadArrowIcon = arrow->AddComponent<ui::Image>();
  ui.HeadArrowIcon->sprite = Icon("arrow");
  // The colour is set at once but with alpha 0: the arrow's object is active, yet nothing shows
  // until the alpha is raised.
  ui.HeadArrowIcon->color = {1, 0.85f, 0.2f, 0};
  ui.HeadArrowIcon->raycastTarget = false;

  // Instructions: the level's title and description and the play button.
  ui.LevelInstructionScreen = Screen(canvasObject, "LevelInstructionScreen");
  SceneObject* card = Node(ui.LevelInstructionScreen, "Card", AnchorPreset::Center, {0, 40}, {1100, 560});
  Panel(card, kPanel);
  ui.LevelInstructionTitleText = Text(card, "Title", AnchorPreset::Top, {0, -40}, {1000, 150}, "", 96, kInk);
  ui.LevelInstructionDescriptionText =
      Text(card, "Description", AnchorPreset::Center, {0, -10}, {960, 180}, "", 46, {0.35f, 0.33f, 0.45f, 1});
  ui.NormalInstructionPlayBtn =
      ButtonNode(card, "PlayButton", AnchorPreset::Bottom, {0, 60}, {420, 140}, kGreen, "PLAY", [] {
        if (GameController* gc = Controller()) gc->StartCounting();
      })->gameObject();
  // Hidden at build time, so the player cannot ask for the count-in with this button until
  // something activates it.
  ui.NormalInstructionPlayBtn->SetActive(false);

  // End of round.
  auto endScreen = [&](const char* name, const char* title, Color color) {
    // Common frame of the end, pause and skip screens. The dim sheet is added before the title,
    // and callers add their buttons after both, so the sheet comes first in sibling order.
    SceneObject* screen = Screen(canvasObject, name);
    SceneObject* dim = Node(screen, "Dim", AnchorPreset::Stretch, {0, 0}, {0, 0});
    Panel(dim, {0.05f, 0.04f, 0.12f, 0.45f}, "white");
    ui::Label* t = Text(screen, "Title", AnchorPreset::Center, {0, 180}, {1400, 220}, title, 140, color);
    t->outlineWidth = 8;
    t->outlineColor = kInk;
    return screen;
  };
  // The buttons each mode shows come from the screen's Retry when it opens.
  ui.GameWinScreen = endScreen("GameWinScreen", "QUALIFIED!", kAccent);
  Ref<Retry> win = ui.GameWinScreen->AddComponent<Retry>();
  // Must be set before the screen opens, because Retry::OnEnable reads it to choose the buttons.
  // The same goes for the button fields: one still empty at that moment is skipped.
  win->IsWinScreen = true;
  win->ContinueButton = ButtonNode(ui.GameWinScreen, "Continue", AnchorPreset::Center, {0, -120}, {460, 150},
                                   kGreen, "CONTINUE",
                                   [win] {
                                     if (win) win->HomeClicked();
                                   })
                            ->gameObject();
  ui.GameLoseScreen = endScreen("GameLoseScreen", "ELIMINATED", kRed);
  // Held as a Ref and tested in each handler, so a press after the component is gone has no
  // effect.
  Ref<Retry> lose = ui.GameLoseScreen->AddComponent<Retry>();
  lose->RetryButton =
      ButtonNode(ui.GameLoseScreen, "Retry", AnchorPreset::Center, {-260, -120}, {460, 150}, kBlue, "RETRY",
                 [lose] {
                   if (lose) lose->RetryClicked();
                 })
          ->gameObject();
  lose->ContinueButton = ButtonNode(ui.GameLoseScreen, "Continue", AnchorPreset::Center, {260, -120},
                                    {460, 150}, kGreen, "CONTINUE",
                                    [lose] {
                                      if (lose) lose->HomeClicked();
                                    })
                             ->gameObject();
  // Sits exactly where Retry does, at {-260, -120}. Retry::OnEnable shows Retry only outside a
  // tournament and Menu only inside one, so the two never appear together.
  lose->MenuButton =
      ButtonNode(ui.GameLoseScreen, "Menu", AnchorPreset::Center, {-260, -120}, {460, 150}, kBlue, "MENU",
                 [lose] {
                   if (lose) lose->RestartHomeClicked();
                 })
          ->gameObject();

  // Pause with the two switches.
  ui.PauseScreen = endScreen("PauseScreen", "PAUSED", {1, 1, 1, 1});
  ButtonNode(ui.PauseScreen, "Resume", AnchorPreset::Center, {-260, -120}, {460, 150}, kGreen, "RESUME", [] {
    if (GameController* gc = Controller()) gc->GameResume();
  });
  // Used only for its menu action. Its button fields stay empty, so OnEnable has nothing to switch
  // here and the Menu button shows in both modes.
  Ref<Retry> pauseMenu = ui.PauseScreen->AddComponent<Retry>();
  ButtonNode(ui.PauseScreen, "Menu", AnchorPreset::Center, {260, -120}, {460, 150}, kBlue, "MENU",
             [pauseMenu] {
               if (pauseMenu) pauseMenu->RestartHomeClicked();
             });
  Ref<UIController> self = &ui;
  // The image is kept so that SoundToggle can swap its sprite. The icon given here is only a first
  // guess: UIController::Start replaces it to match the saved setting.
  ui.SoundOnOffImage =
      IconButton(ui.PauseScreen, "Sound", AnchorPreset::Center, {-110, -330}, 150, "sound_on", [self] {
        if (self) self->SoundToggle();
      });
  ui.VibrationOnOffImage =
      IconButton(ui.PauseScreen, "Vibration", AnchorPreset::Center, {110, -330}, 150, "vibration", [self] {
        if (self) self->VibrationToggle();
      });
  // The pairs that Start and the two toggles swap between; they have to be in place before Start
  // runs, or the icons would be set to empty sprites.
  ui.SoundOnSprite = Icon("sound_on");
  ui.SoundOffSprite = Icon("sound_off");
  ui.VibrationOnSprite = Icon("vibration");
  ui.VibrationOffSprite = Icon("vibration_off");

  // The skip offer after a tournament loss.
  ui.NormalLevelSkipScreen = Screen(canvasObject, "NormalLevelSkipScreen");
  // Unlike the win and lose screens this one has no Retry: both answers go to the GameController,
  // which decides whether the loss becomes final.
  ui.TournamentLevelSkipScreen = endScreen("TournamentLevelSkipScreen", "OUT?", kRed);
  Text(ui.TournamentLevelSkipScreen, "Offer", AnchorPreset::Center, {0, 40}, {1200, 120},
       "Watch a video to stay in the tournament", 48, {1, 1, 1, 1});
  ButtonNode(ui.TournamentLevelSkipScreen, "Skip", AnchorPreset::Center, {-260, -120}, {460, 150}, kAccent,
             "STAY IN", [] {
               if (GameController* gc = Controller()) gc->GameOverSkipVideoClicked();
             });
  ButtonNode(ui.TournamentLevelSkipScreen, "Miss", AnchorPreset::Center, {260, -120}, {460, 150}, kRed,
             "NO THANKS", [] {
               if (GameController* gc = Controller()) gc->GameOverMissClicked();
             });

  // Back: the pause screen resumes and a running round pauses; an ended round (the end screens, the skip
  // offer) and one not yet started are left as they are.
  ui.PauseScreen->AddComponent<ui::BackPanel>()->onBack = [] {
    if (GameController* gc = Controller()) gc->GameResume();
  };
  // Returns true only when it has asked for a pause. Without a controller, before the start or
  // after the end it returns false, which reports the press as not handled.
  ui::BackKey::AddHandler(&ui, [] {
    GameController* gc = Controller();
    if (!gc || !gc->Running() || gc->Ended()) return false;
    gc->GamePause();
    return true;
  });
}

}  // namespace

// Only stores the key; it takes effect when the next gameplay scene is built. That build does not
// clear it, so it can serve later rounds too, and an empty key turns the shortcut off.
void PlayLevelDirectly(std::string_view key) {
  GameController::DeveloperLevelKey = std::string(key);
}

void BuildGamePlayScene(Scene&) {
  // Comes first because the steps below rely on process-wide services such as the LevelManager.
  EnsureProcessServices();
  if (!GameController::DeveloperLevelKey.empty()) {
    LevelManager* lm = LevelManager::Instance();
    // Both mode flags are cleared so that a round left over from a tournament or special level
    // does not colour this one.
    lm->IsTournmentMode = false;
    lm->IsSpecialLevel = false;
    // Brings the index and level type in line with the key. If no entry matches, both keep their
    // previous values and the key alone names the template; if several match, the last one wins.
    for (const auto& e : Catalogue::Entries())
      if (e.templateKey == GameController::DeveloperLevelKey) {
        lm->levelIndex = e.keyIndex;
        lm->SelectedLevel = e.type;
      }
  }
  SceneObject::Create("GraphicsQuality")->AddComponent<GraphicsQualityManager>();
  SceneObject::Create("ParticlesManager")
      ->AddComponent<ParticlesManager>();  // hit, dust, fall and splash pools

  SceneObject* sun = SceneObject::Create("Sun");
  sun->transform().SetRotation(Math::Euler(50, -30, 0));
  sun->AddComponent<Light>();

  // Shows the level while the instructions are up; the follow camera takes over at the count-in.
  SceneObject* overview = SceneObject::Create("MainCamera");
  overview->SetTag("MainCamera");
  // From 22 up and 18 back, pitched down 35 degrees, the centre of the view meets height 0 at
  // about z = 13 (22 / tan 35 is about 31, less 18).
  overview->transform().SetPositionAndRotation(Vec3(0, 22, -18), Math::Euler(35, 0, 0));
  overview->AddComponent<Camera>();
  overview->AddComponent<AudioListener>();

  // Empty for now; the GameController puts its copy of the level under this transform.
  SceneObject* levelParent = SceneObject::Create("LevelParent");

  std::shared_ptr<Template> playerTemplate = Templates::LoadNow("Player");
  // A missing template still yields an object named Player, so the wiring below has something to
  // work on.
  SceneObject* player = playerTemplate ? playerTemplate->Instantiate() : SceneObject::Create("Player");
  player->SetName("Player");
  // Kept inactive from here on, which matters for every later search through its children.
  player->SetActive(false);
  auto* body = player->GetComponent<VelkController>();
  // Covers both a missing template and one without the component. The added body does not make the
  // round playable; it only gives the camera rig and the controller a valid pointer.
  if (!body) {
    Logger::Info("the player template has no body: the round cannot start");
    body = player->AddComponent<VelkController>();
  }

  // The follow camera's rig: a pivot riding on the player's COMP with near, middle and far mounts, a little
  // above the line to the pivot so the player sits below the screen's centre.
  SceneObject* lookPoint = SceneObject::Create("CameraLookPoint");
  lookPoint->AddComponent<CameraRig>()->Target = body->COMP;
  SceneObject* followCam = SceneObject::Create("PlayerCamera");
  // Carries the same tag as the overview camera and has its own listener, so only one of the two
  // objects should be active at a time; this one starts inactive.
  followCam->SetTag("MainCamera");
  followCam->SetActive(false);
  followCam->AddComponent<Camera>();
  followCam->AddComponent<AudioListener>();
  auto* follow = followCam->AddComponent<CameraController>();
  // The camera object stays outside the rig and is handed the pivot and its mounts to work from.
  follow->LookPoint = &lookPoint->transform();
  follow->AddMounts(lookPoint->transform());

  SceneObject* controllerObject = SceneObject::Create("GameController");
  // Deactivated before the component is added, so that its start-up calls wait until the fields
  // below are filled.
  controllerObject->SetActive(false);
  auto* gc = controllerObject->AddComponent<GameController>();
  gc->_Player = body;
  gc->PlayerObject = player;
  gc->PlayerCamera = followCam;
  gc->MainCameraObject = overview;
  gc->LevelParentTrans = &levelParent->transform();
  // The argument true includes inactive objects; without it the search would find no hands, as the
  // player is inactive. The look is searched for in the same way.
  auto hands = player->GetComponentsInChildren<HandContact>(true);
  // Left decides which field receives the hand; with two on one side the later one replaces the
  // earlier.
  for (HandContact* h : hands) (h->Left ? gc->leftHand : gc->rightHand) = h;
  if (auto* card = player->GetComponent<IdCard>()) gc->Skins = card->Skins;
  if (auto* look = player->GetComponentInChildren<CharacterLook>(true)) gc->Trails = look->Trails;
  gc->BlueMat = Material::ForColor({0.22f, 0.52f, 1.0f, 1});
  gc->RedMat = Material::ForColor({1.0f, 0.3f, 0.28f, 1});

  SceneObject* hud = SceneObject::Create("HUD");
  BuildHud(*hud->AddComponent<UIController>());
  // Has to stay last: by now the player, both cameras, the level parent and the UIController
  // exist, and the controller can wake with all its references set.
  controllerObject->SetActive(true);
}

}  // namespace wobble
