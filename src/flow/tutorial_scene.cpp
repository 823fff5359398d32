/*
 * Builds the tutorial scene in code: the course, the player, the dummy, the five steps, the HUD
 * and the reward area. The builders create the objects and hand them to TutorialLevel through its
 * fields, and the HUD buttons call back into it. BuildTutorialScene keeps that controller inactive
 * until all of them have run, then activates it. The course runs from the constants at the top,
 * which the platforms and many of the marks and hints share.
 */
#include "flow/tutorial_scene.hpp"

#include <memory>

#include "bots/enemy_controller.hpp"
#include "characters/camera_controller.hpp"
#include "characters/dances.hpp"
#include "characters/hand_contact.hpp"
#include "characters/tutorial_camera_controller.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "flow/process_services.hpp"
#include "flow/splash_screen.hpp"
#include "flow/transition_canvas.hpp"
#include "flow/ui_kit.hpp"
#include "levels/tutorial_level.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/scene/template_loader.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/touch_controls_view.hpp"

namespace wobble {
namespace {

using ui::AnchorPreset;
using namespace ui_kit;

// The course, along +z with its top at y = 0: the start platform, a gap, the centre platform (there after the
// camera step), the bridge (there after the throw) and the finish platform.
constexpr float kGapFrom = 20, kGapTo = 22.5f;
// With these edges the gap is 2.5 wide, the centre platform runs from 22.5 to 40 and the bridge
// from 40 to 52. The spawn points, the look spot and the fan rows have their own literal positions
// and do not follow a change here.
constexpr float kCentreEnd = 40, kFinishFrom = 52;
const Vec3 kPlayerStart{0, 0.1f, 0};
// The small height lifts the mark off the floor, whose top is at y = 0; the finish line does the
// same.
const Vec3 kMarker{0, 0.05f, 10};
// The centre platform reaches x = 6, so the dummy stands 2.5 from the edge it is to be thrown
// over.
const Vec3 kDummy{3.5f, 0.1f, 32};
const Vec3 kFinishLine{0, 0.03f, 58};

const Color kGrass{0.56f, 0.82f, 0.35f, 1};
const Color kStone{0.93f, 0.82f, 0.55f, 1};
const Color kMarkerColor{1.0f, 0.78f, 0.16f, 1};

// The position is in world space even under a parent, so callers pass course coordinates and not
// offsets. A null parent puts the object at the root of the scene.
SceneObject* Child(SceneObject* parent, const char* name, const Vec3& at) {
  SceneObject* o = SceneObject::Create(name, parent ? &parent->transform() : nullptr);
  o->transform().SetPosition(at);
  return o;
}

// The mesh sits on a child with its own scale, so the owner keeps scale 1 and its collider and
// other children are not stretched.
MeshRenderer* Look(SceneObject* on, MeshKind mesh, const Vec3& scale, const Color& color) {
  SceneObject* o = SceneObject::Create("Look", &on->transform());
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  r->color = color;
  return r;
}

// A floor on the Ground layer, from its top centre and size.
SceneObject* Slab(SceneObject* parent, const char* name, const Vec3& topCentre, const Vec3& size,
                  const Color& color) {
  // Lowers the centre by half the thickness: a slab 1 thick given y = 0 is centred at -0.5 and its
  // top lies at 0.
  SceneObject* o = Child(parent, name, topCentre - Vec3(0, size.y / 2, 0));
  o->SetTag("Ground");
  o->SetLayer(Layers::kGround);
  o->AddComponent<BoxCollider>()->size = size;
  Look(o, MeshKind::kBox, size, color);
  return o;
}

// A flat coloured mark on the course, without a collider.
SceneObject* Mark(SceneObject* parent, const char* name, const Vec3& at, const Vec3& size,
                  const Color& color) {
  SceneObject* o = Child(parent, name, at);
  // Unlike Look, this scales the object itself, so anything parented to a mark would be stretched
  // with it.
  o->transform().SetLocalScale(size);
  auto* r = o->AddComponent<MeshRenderer>();
  r->color = color;
  r->castShadows = false;
  return o;
}

// A floating arrow pointing down at a place: the hint of a step.
SceneObject* Hint(SceneObject* step, const Vec3& at) {
  SceneObject* o = Child(step, "Hint", at + Vec3(0, 3, 0));
  Look(o, MeshKind::kCylinder, Vec3(0.3f, 0.8f, 0.3f), kMarkerColor);
  SceneObject* tip = SceneObject::Create("Tip", &o->transform());
  // The cylinder floats 3 above the place and the tip 1 below that, so the tip hangs 2 above it.
  tip->transform().SetLocalPosition(Vec3(0, -1, 0));
  Look(tip, MeshKind::kSphere, Vec3(0.7f), kMarkerColor);
  return o;
}

// A character copy of the template that stands where it is put; null when the template gives none.
VelkController* Character(const char* key, SceneObject* parent, const Vec3& at, bool steered) {
  // Each way to fail, no template, no instance or no VelkController, ends in the log line and a
  // null result. Callers test for it and build the rest of the scene without that character.
  std::shared_ptr<Template> t = Templates::LoadNow(key);
  SceneObject* o =
      t ? t->Instantiate(at, Math::Identity(), parent ? &parent->transform() : nullptr) : nullptr;
  VelkController* v = o ? o->GetComponent<VelkController>() : nullptr;
  if (!v) {
    Logger::Info(std::string("tutorial: the ") + key + " template gives no character");
    return nullptr;
  }
  // The dummy, the trainer and the dancer lose their EnemyController here. It is destroyed at
  // once, so it gets no further frame in which to steer the body.
  if (!steered)
    if (auto* brain = o->GetComponent<EnemyController>()) DestroyImmediate(brain);
  return v;
}

SceneObject* StepPanel(SceneObject* hud, const char* name, const char* text) {
  SceneObject* panel = Node(hud, name, AnchorPreset::Top, {0, -60}, {1100, 150});
  Panel(panel, kPanel);
  Text(panel, "Text", AnchorPreset::Stretch, {0, 0}, {0, 0}, text, 54, kInk);
  panel->SetActive(false);
  return panel;
}

void BuildCourse(TutorialLevel& tl, SceneObject* elements, Level& level) {
  // A slab's centre is the mean of its two ends and its length their difference: -5 and 20 give
  // centre 7.5 and length 25. That leaves 5 of floor behind the player's start.
  Slab(elements, "StartPlatform", Vec3(0, 0, (-5 + kGapFrom) / 2), Vec3(10, 1, kGapFrom + 5), kGrass);
  tl.TutorialCenterPlatform = Slab(elements, "CenterPlatform", Vec3(0, 0, (kGapTo + kCentreEnd) / 2),
                                   Vec3(12, 1, kCentreEnd - kGapTo), kStone);
  // The collider goes off together with the look, so until this is activated there is nothing to
  // land on beyond the gap.
  tl.TutorialCenterPlatform->SetActive(false);
  tl.TutorialBridge = Slab(elements, "Bridge", Vec3(0, 0, (kCentreEnd + kFinishFrom) / 2),
                           Vec3(3, 1, kFinishFrom - kCentreEnd), {0.8f, 0.55f, 0.35f, 1});
  tl.TutorialBridge->SetActive(false);
  // Runs from 52 to 64, which puts the finish line at 58 in its middle.
  Slab(elements, "FinishPlatform", Vec3(0, 0, kFinishFrom + 6), Vec3(10, 1, 12), kGrass);
  tl._GapEdge = &Child(elements, "GapEdge", Vec3(0, 0, kGapFrom))->transform();
  // Solid: the feet react to touches.
  SceneObject* death = Child(elements, "DeathCollider", Vec3(0, -12, 30));
  death->SetTag("DeathCollider");
  // The top lies at y = -11, below the hidden fans at -6. It spans z from -120 to 180 and x from
  // -150 to 150, so it catches a fall anywhere along the course but does not reach the reward area
  // at x = 200.
  death->AddComponent<BoxCollider>()->size = Vec3(300, 2, 300);

  level._CanResetPlayers = true;
  // One point on the start platform and one past the gap on the centre platform. The same
  // transforms go into both lists in the same order, so an index means the same place in either.
  for (auto [name, at] : {std::pair{"Spawn 0", Vec3(0, 0.1f, 15)}, std::pair{"Spawn 1", Vec3(0, 0.1f, 27)}}) {
    Transform* p = &Child(elements, name, at)->transform();
    tl.SpawnPoints.push_back(p);
    level.CheckPoints.push_back(p);
  }
}

// The five step objects: each has its hint first and the course mark of its step after it.
void BuildSteps(TutorialLevel& tl, SceneObject* set) {
  // The order of the calls is the order of the steps. BuildHud fills _StepsUIObjects in the same
  // order, so index 0 is the move step in both lists and index 4 the finish; a new step has to go
  // into both at the same place.
  auto step = [&](const char* name) {
    SceneObject* s = SceneObject::Create(name, &set->transform());
    s->SetActive(false);
    tl._StepsEnvironmentObjects.push_back(s);
    return s;
  };
  SceneObject* move = step("Step Move");
  Hint(move, kMarker);
  tl._MoveTarget = &Mark(move, "MoveTarget", kMarker, Vec3(3, 0.1f, 3), kMarkerColor)->transform();

  SceneObject* look = step("Step Look");
  Hint(look, Vec3(0, 1, 17));
  Mark(look, "LookSpot", Vec3(0, 0.03f, 17), Vec3(6, 0.05f, 2), {1, 1, 1, 0.6f});

  SceneObject* jump = step("Step Jump");
  Hint(jump, Vec3(0, 0, (kGapFrom + kGapTo) / 2));
  // The line lies at z = 23.5, one past the far edge, so it is on the centre platform and not on
  // its rim.
  tl._JumpTarget =
      &Mark(jump, "JumpTarget", Vec3(0, 0.03f, kGapTo + 1), Vec3(12, 0.05f, 0.4f), kMarkerColor)->transform();

  SceneObject* grab = step("Step Grab");
  Hint(grab, kDummy + Vec3(0, 1, 0));
  // Covers x from 5.6 to 6, flush with the platform's edge, and z from 28 to 36 with the dummy in
  // the middle.
  Mark(grab, "DropEdge", Vec3(5.8f, 0.03f, kDummy.z), Vec3(0.4f, 0.05f, 8), kRed);

  SceneObject* finish = step("Step Finish");
  Hint(finish, kFinishLine);
  tl._FinalTarget = &Mark(finish, "FinishLine", kFinishLine, Vec3(10, 0.05f, 1), {1, 1, 1, 1})->transform();
}

// Three rows of spectators beside the course, hidden below it until they rise.
void BuildFans(TutorialLevel& tl, SceneObject* set) {
  const Color shirts[] = {kRed, kBlue, kGreen, kAccent};
  // Counts on across the rows, so the colours do not restart: a row of six uses up four and then
  // two, and the next row begins with the third, green.
  int n = 0;
  for (float z : {8.0f, 30.0f, 56.0f}) {
    SceneObject* row = SceneObject::Create("Fans", &set->transform());
    // The platforms are at most 6 wide to either side, so x = -10 stands clear of them.
    row->transform().SetLocalPosition(Vec3(-10, -6, z));
    for (int i = 0; i < 6; ++i) {
      SceneObject* fan = SceneObject::Create("Fan", &row->transform());
      // Places the six fans from -5 to 5 in steps of 2, centred on the row.
      fan->transform().SetLocalPosition(Vec3(0, 0, -5 + 2.0f * i));
      Look(fan, MeshKind::kBean, Vec3(0.8f, 1.6f, 0.8f), shirts[n++ % 4]);
    }
    row->SetActive(false);
    tl.fans.push_back(&row->transform());
  }
}

void BuildPlayer(TutorialLevel& tl, SceneObject* elements, Level& level) {
  VelkController* body = Character("Player", elements, kPlayerStart, true);
  // Without a body there is nothing for the camera to follow, so the look point and the camera are
  // not made either.
  if (!body) return;
  body->moveSpeed = level.PlayerSpeed;
  body->StepDuration = level.FeetSpeed;
  tl._PlayerCenterofMass = body->COMP;
  // The conditional picks the field to assign to, so each hand lands in leftHand or rightHand by
  // its own Left flag.
  for (HandContact* h : body->gameObject()->GetComponentsInChildren<HandContact>(true))
    (h->Left ? tl.leftHand : tl.rightHand) = h;

  // The camera looks at this separate point, whose rig targets the body's COMP, and not at the
  // body directly. The point is made first because the camera takes both its LookPoint and its
  // mounts from it.
  SceneObject* lookPoint = Child(elements, "CameraLookPoint", kPlayerStart);
  lookPoint->AddComponent<CameraRig>()->Target = body->COMP;
  SceneObject* cam = Child(elements, "PlayerCamera", kPlayerStart + Vec3(0, 4, -10));
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->backgroundColor = {0.46f, 0.72f, 0.98f, 1};
  cam->AddComponent<AudioListener>();
  auto* follow = cam->AddComponent<TutorialCameraController>();
  follow->_CurrentLevel = &level;
  follow->LookPoint = &lookPoint->transform();
  follow->AddMounts(lookPoint->transform());
}

void BuildHud(TutorialLevel& tl, SceneObject* set) {
  SceneObject* hud = SceneObject::Create("TutorialHUD", &set->transform());
  hud->AddComponent<ui::Canvas>()->sortOrder = 10;
  // The button callbacks hold this Ref and test it, so a press after the controller is gone does
  // nothing.
  Ref<TutorialLevel> self = &tl;

  tl.MenuScreen = Screen(hud, "MenuScreen", true);
  SceneObject* start = Node(tl.MenuScreen.get(), "StartPanel", AnchorPreset::Center, {0, 0}, {1000, 560});
  Panel(start, kPanel);
  Text(start, "Title", AnchorPreset::Top, {0, -40}, {900, 140}, "TUTORIAL", 96, kInk);
  Text(start, "Caption", AnchorPreset::Center, {0, 30}, {900, 120}, "Learn to move, jump, grab and throw", 44,
       {0.35f, 0.33f, 0.45f, 1});
  ButtonNode(start, "Play", AnchorPreset::Bottom, {-220, 60}, {400, 140}, kGreen, "PLAY", [self] {
    if (self) self->PlayTutorial();
  });
  ButtonNode(start, "Skip", AnchorPreset::Bottom, {220, 60}, {400, 140}, kBlue, "SKIP", [self] {
    // The flag tells the two skip buttons apart: false from the start panel, true from the one
    // shown during play.
    if (self) self->SkipClicked(false);
  });
  start->SetActive(false);
  tl.StartPanelAnim = start;

  tl.GamePlayScreen = Screen(hud, "GamePlayScreen");
  // Transparent and not interactable at first, so the skip button in it can be neither seen nor
  // pressed while the start panel is up.
  tl.GamePlayScreen->AddComponent<ui::CanvasGroup>()->alpha = 0;
  tl.GamePlayScreen->GetComponent<ui::CanvasGroup>()->interactable = false;
  // This switch belongs to the shared Input and not to an object of this scene.
  Input::touchControls().SetEnabled(true);
  Node(tl.GamePlayScreen.get(), "TouchControls", AnchorPreset::Stretch, {0, 0}, {0, 0})
      ->AddComponent<ui::TouchControlsView>();
  ButtonNode(tl.GamePlayScreen.get(), "SkipInGame", AnchorPreset::TopRight, {-170, -60}, {280, 110}, kBlue,
             "SKIP", [self] {
               if (self) self->SkipClicked(true);
             });
  tl.IntroPop = Node(tl.GamePlayScreen.get(), "IntroPop", AnchorPreset::Center, {0, 200}, {900, 140});
  Panel(tl.IntroPop.get(), kPanel);
  Text(tl.IntroPop.get(), "Text", AnchorPreset::Stretch, {0, 0}, {0, 0}, "GET READY", 60, kInk);
  // Listed in the order of the steps in BuildSteps, since the two lists are matched by position.
  for (auto [name, text] :
       {std::pair{"Step Move", "Move to the yellow marker"},
        std::pair{"Step Look", "Swipe to turn the camera"}, std::pair{"Step Jump", "Jump over the gap"},
        std::pair{"Step Grab", "Grab the dummy and throw it off"},
        std::pair{"Step Finish", "Cross the finish line"}})
    tl._StepsUIObjects.push_back(StepPanel(tl.GamePlayScreen.get(), name, text));
  tl.GrabIcon = Node(tl.GamePlayScreen.get(), "GrabIcon", AnchorPreset::BottomLeft, {0, 0}, {120, 120});
  auto* grab = tl.GrabIcon->AddComponent<ui::Image>();
  grab->sprite = Icon("grab");
  grab->color = kAccent;
  // The icon is only a sign; as no raycast target it lets touches through to the controls under
  // it.
  grab->raycastTarget = false;
  tl.GrabIcon->SetActive(false);

  tl.TutorialCompletedScreen = Screen(hud, "TutorialCompletedScreen");
  Panel(Node(tl.TutorialCompletedScreen.get(), "Dim", AnchorPreset::Stretch, {0, 0}, {0, 0}),
        {0.05f, 0.04f, 0.12f, 0.45f}, "white");
  Text(tl.TutorialCompletedScreen.get(), "Title", AnchorPreset::Center, {0, 160}, {1400, 220}, "WELL DONE!",
       140, kAccent)
      ->outlineWidth = 8;
  ButtonNode(tl.TutorialCompletedScreen.get(), "Reward", AnchorPreset::Center, {0, -120}, {460, 150}, kGreen,
             "REWARD", [self] {
               if (self) self->RewardDance();
             });
}

// Away from the course: the dancing character, its own camera and the claim button.
void BuildRewardArea(TutorialLevel& tl, SceneObject* loading, ui::Label* progress) {
  const Vec3 at{200, 0, 0};
  SceneObject* area = Child(nullptr, "RewardArea", at);
  // Child works in world space, so the stage and the camera add the area's position again instead
  // of giving local offsets.
  Slab(area, "Stage", at, Vec3(8, 1, 8), kStone);
  SceneObject* cam = Child(area, "RewardCamera", at + Vec3(0, 2, -6));
  // Tilts the view 8 degrees down: from 2 up and 6 back it meets the dancer about 1.2 above the
  // stage.
  cam->transform().SetRotation(Math::Euler(8, 0, 0));
  // The player's camera carries the same tag; this one stays out of the way because the whole area
  // starts inactive.
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->backgroundColor = {0.46f, 0.72f, 0.98f, 1};
  if (VelkController* dancer = Character("Player", area, at + Vec3(0, 0.1f, 0), false)) {
    // A posed figure, not a ragdoll: the animator moves its parts.
    dancer->SetEnabled(false);
    // Kinematic bodies take no gravity or forces, so physics does not pull against the pose the
    // animator sets.
    for (RigidBody* rb : dancer->gameObject()->GetComponentsInChildren<RigidBody>(true))
      rb->isKinematic = true;
    for (HandContact* h : dancer->gameObject()->GetComponentsInChildren<HandContact>(true))
      h->SetEnabled(false);
    auto* animator = dancer->gameObject()->AddComponent<Animator>();
    animator->SetController(Dances::Controller());
    tl.RewardCharecter = animator;
    // Faces the camera.
    dancer->transform().SetRotation(Math::Euler(0, 180, 0));
  }
  SceneObject* canvas = SceneObject::Create("RewardCanvas", &area->transform());
  canvas->AddComponent<ui::Canvas>()->sortOrder = 20;
  Text(canvas, "Title", AnchorPreset::Top, {0, -80}, {1400, 200}, "NEW DANCE!", 120, kAccent)->outlineWidth =
      8;
  auto* claim = canvas->AddComponent<TutorialLoading>();
  // The same canvas and label are given to TutorialLevel, so one loading screen serves both.
  claim->LoadingCanvas = loading;
  claim->ProgressText = progress;
  Ref<TutorialLoading> ref = claim;
  ButtonNode(canvas, "Claim", AnchorPreset::Bottom, {0, 120}, {460, 150}, kGreen, "CLAIM", [ref] {
    if (ref) ref->ToMenu();
  });
  area->SetActive(false);
  tl.RewardArea = area;
}

}  // namespace

void BuildTutorialScene(Scene&) {
  EnsureProcessServices();
  SceneObject* sun = SceneObject::Create("Sun");
  sun->transform().SetRotation(Math::Euler(50, -30, 0));
  sun->AddComponent<Light>();

  SceneObject* controller = SceneObject::Create("TutorialLevel");
  // SceneEntrance subscribes in OnEnable with the SceneName it has at that moment, so the object
  // must not be active before the name is set.
  controller->SetActive(false);
  auto* tl = controller->AddComponent<TutorialLevel>();
  // The overlay's scene-in on this scene's loaded notice.
  controller->AddComponent<SceneEntrance>()->SceneName = "_Tutorial";
  // The splash screen builds the overlay, not this scene; when the tutorial is started on its own
  // the field stays unset.
  if (TransitionCanvas* tc = TransitionCanvas::Instance()) tl->SceneTransitionAnim = tc->SceneTransitionAnim;

  SceneObject* elements = SceneObject::Create("GameElements");
  auto* level = elements->AddComponent<Level>();
  level->LevelNameString = "TUTORIAL";
  tl->GameElements = elements;
  tl->_CurrentLevel = level;
  // The level comes before both builders: the course adds its checkpoints to it, and the player
  // takes its speeds and its camera's level from it.
  BuildCourse(*tl, elements, *level);
  BuildPlayer(*tl, elements, *level);
  if (VelkController* dummy = Character("Bot", elements, kDummy, false)) {
    dummy->moveSpeed = level->EnemySpeed;
    // The centre platform under it is off as well, so an active dummy would fall before its step
    // came.
    dummy->gameObject()->SetActive(false);
    tl->EnemyObject = dummy->gameObject();
  }

  // The steps, the fans, the trainer and the HUD hang under this object, apart from the course and
  // the characters on it under GameElements.
  SceneObject* set = SceneObject::Create("Tutorial");
  tl->Tutorial = set;
  BuildSteps(*tl, set);
  BuildFans(*tl, set);
  // Stands on the start platform, to the side of the straight way from the start to the marker.
  if (VelkController* trainer = Character("Bot", set, Vec3(-3.5f, 0.1f, 4), false)) {
    trainer->gameObject()->SetActive(false);
    tl->Trainer = trainer->gameObject();
  }
  BuildHud(*tl, set);

  SceneObject* loadingRoot = SceneObject::Create("LoadingCanvas");
  // Sorts above the HUD at 10 and the reward canvas at 20, but below the overlay at 1000, which
  // can still cover it.
  loadingRoot->AddComponent<ui::Canvas>()->sortOrder = 900;
  SceneObject* loading = Screen(loadingRoot, "Loading");
  Panel(loading, {0.16f, 0.12f, 0.38f, 1}, "white");
  ui::Label* progress =
      Text(loading, "Progress", AnchorPreset::Center, {0, 0}, {600, 140}, "0%", 80, {1, 1, 1, 1});
  tl->LoadingCanvas = loading;
  tl->ProgressText = progress;
  BuildRewardArea(*tl, loading, progress);
  // Comes last, so the controller wakes with its fields filled and the scene's notice is
  // subscribed under the right name.
  controller->SetActive(true);
}

}  // namespace wobble
