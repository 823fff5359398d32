/*
 * Builds the results scene from nothing: a 3D podium set, a canvas with the wheel, prize and stats
 * screens, and one ResultManager that is given references to the pieces the visit has to move,
 * fill or show. BuildResultScene is the entry, and it passes the same manager to one builder after
 * another, each filling its own part of the fields. The visit itself is not run here: button
 * presses go to the manager's methods, and pieces that wait for their moment start buried,
 * inactive, disabled or scaled to zero. The manager's object is activated last, when the fields
 * are complete.
 */
#include "results/result_scene.hpp"

#include <cmath>
#include <string>

#include "characters/dances.hpp"
#include "characters/hand_contact.hpp"
#include "characters/id_card.hpp"
#include "characters/positional_dance_trigger.hpp"
#include "characters/velk_controller.hpp"
#include "flow/process_services.hpp"
#include "flow/ui_kit.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particles.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/scene/template_loader.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/world_label.hpp"
#include "results/coins_collection_animation.hpp"
#include "results/result_manager.hpp"
#include "results/spin_wheel.hpp"

namespace wobble {
namespace {

using ui::AnchorPreset;
using namespace ui_kit;

// ---------------------------------------------------------------- the podium set

// Where the stands stand (x, z), their block heights and colours. Stands 0..2 are the podium (2nd left,
// 1st in the middle, 3rd right, as seen from the camera); 3 and 4 are the player's own places beside it.
struct StandSpec {
  // Where the stand's root is once it has risen. The floor's top is at y = 0, so a y of 0 means
  // standing on the floor.
  Vec3 at;
  // Used twice: as the height of the block and as the local y of the character, who stands on the
  // block's top.
  float height;
  Color color;
};
// The index is the stand number in ResultManager::PositionalCharecters, so the order matters:
// index 1 is second place even though it stands to the left of index 0. Stands 3 and 4 share the
// spot at x = 8.4, z = 13.5, so their blocks would overlap if both were raised.
const StandSpec kStands[5] = {
    {{3.0f, 0, 15}, 1.8f, {1.0f, 0.78f, 0.16f, 1}},    // 1st
    {{0.6f, 0, 15}, 1.25f, {0.78f, 0.8f, 0.86f, 1}},   // 2nd
    {{5.4f, 0, 15}, 0.8f, {0.85f, 0.52f, 0.3f, 1}},    // 3rd
    {{8.4f, 0, 13.5f}, 0.15f, {0.4f, 0.4f, 0.5f, 1}},  // the player, placed badly
    {{8.4f, 0, 13.5f}, 0.5f, {0.35f, 0.6f, 1.0f, 1}},  // the player, 4th to 10th
};
constexpr float kBuried = -10;  // the stands wait this far below, and rise by 10

// These two points also place the confetti: BuildPodium measures the bursts from the camera along
// its line of sight, so they follow when the camera is moved.
const Vec3 kCameraAt{-0.6f, 4.6f, 1.5f};
const Vec3 kCameraLooksAt{1.6f, 2.2f, 15.0f};

// Creates a bare child at a local position. With a null parent the object goes to the scene root
// and localAt is a world position, which is how the stands are made.
SceneObject* Child(SceneObject* parent, const char* name, const Vec3& localAt) {
  SceneObject* o = SceneObject::Create(name, parent ? &parent->transform() : nullptr);
  o->transform().SetLocalPosition(localAt);
  return o;
}

// Puts the mesh on a child of its own and scales only that child. Scaling the owner would also
// scale its collider, to which Block already gives the full size, and anything else hanging below
// it.
MeshRenderer* Look(SceneObject* on, MeshKind mesh, const Vec3& scale, const Color& color,
                   const Vec3& localAt = Vec3(0)) {
  SceneObject* o = Child(on, "Look", localAt);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  r->color = color;
  return r;
}

// A solid block the crowd lands on, from its top centre (local) and size; on the Default layer, so landing
// bodies make no ground effects.
SceneObject* Block(SceneObject* parent, const char* name, const Vec3& topCentre, const Vec3& size,
                   const Color& color) {
  // The node sits at the box's centre, half a height below the given top. The floor, with its top
  // at y = 0 and a height of 2, gets its centre at y = -1 and spans -2 to 0.
  SceneObject* o = Child(parent, name, topCentre - Vec3(0, size.y / 2, 0));
  o->AddComponent<BoxCollider>()->size = size;
  Look(o, MeshKind::kBox, size, color);
  return o;
}

// A character of the template posed on its stand: no physics of its own, the dances move its parts.
SceneObject* StandCharacter(const std::shared_ptr<Template>& t, SceneObject* stand, float height, int index) {
  // Without a template the stand gets a null entry instead of being skipped, so BuildPodium still
  // adds five entries and the stand numbers keep their meaning.
  if (!t) return nullptr;
  SceneObject* o = t->Instantiate(&stand->transform());
  o->SetName("PositionalCharecter" + std::to_string(index));
  // The character hangs from the stand's root, next to the block, so moving the root carries both.
  o->transform().SetLocalPosition(Vec3(0, height, 0));
  o->transform().SetLocalRotation(Math::Euler(0, 180, 0));  // faces the camera
  // The controller, the bodies and the hand contacts are stopped before the Animator comes in. A
  // body left to the simulation would take its pose from there and work against the dance.
  if (auto* v = o->GetComponent<VelkController>()) v->SetEnabled(false);
  for (RigidBody* rb : o->GetComponentsInChildren<RigidBody>(true)) rb->isKinematic = true;
  for (HandContact* h : o->GetComponentsInChildren<HandContact>(true)) h->SetEnabled(false);
  auto* animator = o->AddComponent<Animator>();
  animator->SetController(Dances::Controller());
  o->AddComponent<PositionalDanceTrigger>()->CharecterAnim = animator;
  // The card and both of its texts are optional, so each is tested before it is used.
  if (auto* card = o->GetComponent<IdCard>()) {
    // As authored: no name, no place, until a placing dresses the stand.
    if (card->_NameText) {
      card->_NameText->text.clear();
      card->_NameText->fontSize = 40;
    }
    if (card->_PositionText) {
      card->_PositionText->text.clear();
      card->_PositionText->fontSize = 58;
      card->_PositionText->color = {1.0f, 0.86f, 0.3f, 1};
    }
  }
  return o;
}

// Builds the world half of the scene and fills the manager's podium fields. The camera looks
// towards +z with +x on its right; the stands are around z = 15 and the backdrops behind them at z
// = 22.
void BuildPodium(ResultManager& rm) {
  SceneObject* sun = SceneObject::Create("Sun");
  sun->transform().SetRotation(Math::Euler(45, -25, 0));
  sun->AddComponent<Light>();

  SceneObject* cam = SceneObject::Create("PodiumCamera");
  cam->SetTag("MainCamera");
  cam->transform().SetPositionAndRotation(kCameraAt, Math::LookRotation(kCameraLooksAt - kCameraAt));
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 50;
  camera->backgroundColor = {0.55f, 0.5f, 0.95f, 1};
  camera->skyTopColor = {0.3f, 0.22f, 0.7f, 1};
  cam->AddComponent<AudioListener>();

  // The floor the crowd lands on, and the two dressings of the set (the tournament one is shown).
  SceneObject* set = SceneObject::Create("PodiumSet");
  // Centred on x = -5 and 50 by 30 in size, the floor covers x from -30 to 20 and z from 0 to 30,
  // which takes in all five stands and leaves more room on the left than on the right.
  Block(set, "Floor", Vec3(-5, 0, 15), Vec3(50, 2, 30), {0.42f, 0.36f, 0.78f, 1});
  // The carpet is 0.04 thick with its top at 0.02, so it is half sunk and its surface stays off
  // the floor's plane, where two faces at one height would flicker. It ends at x = 7.25, just
  // short of the player's own stand, whose block begins at 7.3.
  Block(set, "Carpet", Vec3(3, 0.02f, 14), Vec3(8.5f, 0.04f, 5), {0.85f, 0.2f, 0.32f, 1});
  SceneObject* tournament = Child(set, "TournamentResultStand", Vec3(0));
  Block(tournament, "Backdrop", Vec3(1, 7, 22), Vec3(34, 7, 1), {0.3f, 0.22f, 0.62f, 1});
  for (int i = 0; i < 6; ++i) {
    // Six pillars at x = -10.5, -5.5, -0.5, 4.5, 9.5 and 14.5, each with a ball on top, centred a
    // little in front of the backdrop's face at z = 21.5.
    const float x = -10.5f + 5.0f * static_cast<float>(i);
    Look(tournament, MeshKind::kCylinder, Vec3(0.5f, 3.5f, 0.5f), {1.0f, 0.78f, 0.16f, 1},
         Vec3(x, 3.5f, 21.2f));
    Look(tournament, MeshKind::kSphere, Vec3(1.1f), {1.0f, 0.86f, 0.3f, 1}, Vec3(x, 7.4f, 21.2f));
  }
  // This backdrop has exactly the place and size of the tournament one, so the two are
  // alternatives: shown together, their faces would coincide in different colours.
  SceneObject* normal = Child(set, "NormalResultStand", Vec3(0));
  Block(normal, "Backdrop", Vec3(1, 7, 22), Vec3(34, 7, 1), {0.3f, 0.62f, 0.4f, 1});
  rm.TournamentResultStand = tournament;
  rm.NormalResultStand = normal;

  // The stands, waiting below the floor; each carries a character.
  std::shared_ptr<Template> figure = Templates::LoadNow("Player");
  if (!figure) Logger::Info("results: no Player template, the stands have no characters");
  for (int i = 0; i < 5; ++i) {
    const StandSpec& s = kStands[i];
    // Raising a stand means moving this one root. At the start the top of the first place's block
    // is at 1.8 - 10 = -8.2, well under the floor's underside at -2.
    SceneObject* stand = Child(nullptr, ("Stand" + std::to_string(i)).c_str(), s.at + Vec3(0, kBuried, 0));
    // The minimum of 0.05 keeps the block from becoming flat if a stand is ever given a height of
    // 0. The lowest stand now is 0.15, so the limit does not come into play.
    Block(stand, "Block", Vec3(0, s.height, 0), Vec3(2.2f, std::max(s.height, 0.05f), 2.2f), s.color);
    rm.PositionalCharecters.emplace_back(StandCharacter(figure, stand, s.height, i));
  }

  // Two confetti bursts in front of the camera.
  const Vec3 forward = Math::Normalized(kCameraLooksAt - kCameraAt);
  // Up cross forward gives the camera's right: for a forward of (0, 0, 1) the result is (1, 0, 0).
  // Swapping the operands would exchange the left and right bursts.
  const Vec3 right = Math::Normalized(glm::cross(Vec3(0, 1, 0), forward));
  // side is -1 and then 1, so the same formulas give mirrored bursts: 3.2 to the left with a tilt
  // of 18 degrees, then 3.2 to the right with a tilt of -18.
  for (int side = -1; side <= 1; side += 2) {
    SceneObject* c = SceneObject::Create(side < 0 ? "ConfettiLeft" : "ConfettiRight");
    c->transform().SetPosition(kCameraAt + forward * 6.0f + right * (3.2f * side) - Vec3(0, 2.6f, 0));
    c->transform().SetRotation(Math::Euler(0, 0, -18.0f * side));
    auto* p = c->AddComponent<ParticleSystem>();
    p->burstCount = 90;
    p->randomColors = true;
    p->shape = ParticleShape::kSquare;
    p->size = 0.16f;
    p->endSize = 0.12f;
    p->speed = 8;
    p->speedVariation = 0.35f;
    p->spread = 28;
    p->gravity = 0.35f;
    p->drag = 0.6f;
    p->lifetime = 2.6f;
    // The end colour has an alpha of 0, so the pieces fade away over their lifetime instead of
    // vanishing at full strength.
    p->endColor = {1, 1, 1, 0};
    // Inactive from the start, so no burst plays while the scene is being built; the manager
    // reaches both through Confettis.
    c->SetActive(false);
    rm.Confettis.emplace_back(c);
  }
  rm.FallCharecterPrefab = Templates::LoadNow("Bot");
  if (!rm.FallCharecterPrefab) Logger::Info("results: no Bot template, the podium has no crowd");
  rm.CrowdParent = &SceneObject::Create("Crowd")->transform();
}

// ---------------------------------------------------------------- the canvas

const Color kCard{1, 1, 1, 1};  // opaque: the name tags of the podium are drawn under the canvas

ui::SpriteRef CoinSprite() {
  return ui::SpriteRef::Named("CoinOutline", "coin");
}
const Color kDim{0.35f, 0.33f, 0.45f, 1};

// Returns the label it was given, so that it can wrap a Text call inside an assignment.
ui::Label* Outlined(ui::Label* l, float width = 6) {
  l->outlineWidth = width;
  l->outlineColor = kInk;
  return l;
}

// Angles on this screen count counterclockwise from the right, so 90 is the top, where the pointer
// sits. Segments, labels and pegs hang from the disc and turn with it; the hub, its star and the
// pointer belong to the holder and stay still.
void BuildWheelScreen(ResultManager& rm, SceneObject* canvas) {
  SceneObject* screen = Screen(canvas, "SpinWheelScreen");
  rm.SpinWheelScreen = screen;
  Outlined(Text(screen, "Title", AnchorPreset::Top, {0, -40}, {1500, 150}, "SPIN THE WHEEL!", 96, kAccent),
           8);

  SceneObject* holder = Node(screen, "WheelHolder", AnchorPreset::Center, {-360, -60}, {720, 720});
  Panel(holder, kInk, "circle")->type = ui::ImageType::Simple;
  SceneObject* disc = Node(holder, "SpinWheelImage", AnchorPreset::Center, {0, 0}, {660, 660});
  rm.SpinWheelImage = &disc->transform();
  // Segment r lies centred at local angle 90 - 60 r, so a turn of r x 60 brings it under the pointer.
  static constexpr const char* kLabels[6] = {"0", "x2", "x3", "500", "x3", "x2"};
  // Labels and colours are indexed by segment number. The labels must agree with Rewards::PrizeOf,
  // which decides what a segment pays; changing only one of the two would show one prize and pay
  // another.
  const Color kColors[6] = {{0.62f, 0.62f, 0.72f, 1}, {0.24f, 0.6f, 1.0f, 1},  {0.35f, 0.82f, 0.36f, 1},
                            {1.0f, 0.74f, 0.1f, 1},   {1.0f, 0.45f, 0.25f, 1}, {0.85f, 0.4f, 0.95f, 1}};
  for (int r = 0; r < 6; ++r) {
    SceneObject* seg =
        Node(disc, ("Segment" + std::to_string(r)).c_str(), AnchorPreset::Stretch, {0, 0}, {0, 0});
    // A fill of 60 degrees clockwise from the top covers 90 down to 30, and the extra 30 centres
    // segment 0 on 90. Segment 1 is turned by 30 - 60 = -30, so it covers 60 to 0 with its middle
    // at 30. Rewards::WheelTurnDegrees(1) is 3660, ten whole turns and 60 degrees, which takes
    // that middle from 30 to 90, under the pointer.
    seg->transform().SetLocalEulerAngles({0, 0, 30.0f - 60.0f * r});
    auto* img = seg->AddComponent<ui::Image>();
    img->sprite = UiSprite("circle");
    img->type = ui::ImageType::Filled;
    img->fillMethod = ui::FillMethod::Radial360;
    img->fillOrigin = 2;  // from the top, clockwise
    img->fillClockwise = true;
    img->fillAmount = 1.0f / 6.0f;
    img->color = kColors[r];
    img->raycastTarget = false;
    // The label lies on the middle line of its segment, 205 out from the disc's centre.
    const float a = (90.0f - 60.0f * r) * Math::kDeg2Rad;
    SceneObject* label = Node(disc, ("Label" + std::to_string(r)).c_str(), AnchorPreset::Center,
                              {std::cos(a) * 205, std::sin(a) * 205}, {220, 110});
    // This comes to -60 r, so a label is upright when its segment is at the pointer. Label 3
    // starts at the bottom and upside down, and the 180 degrees that bring it to the top also set
    // it right.
    label->transform().SetLocalEulerAngles({0, 0, 90.0f - 60.0f * r - 90.0f});
    auto* text = label->AddComponent<ui::Label>();
    text->text = kLabels[r];
    text->fontSize = 72;
    text->color = kWhite;
    Outlined(text, 5);
  }
  // The tick pegs on the rim, at the segments' borders.
  for (int b = 0; b < 6; ++b) {
    // Peg b stands where segment b - 1 ends and segment b begins, with segment 5 coming before
    // segment 0: peg 0 is at 120 degrees, peg 1 at 60. The radius of 306 keeps the pegs inside the
    // disc's edge at 330.
    const float a = (120.0f - 60.0f * b) * Math::kDeg2Rad;
    SceneObject* peg = Node(disc, ("Peg" + std::to_string(b)).c_str(), AnchorPreset::Center,
                            {std::cos(a) * 306, std::sin(a) * 306}, {26, 26});
    // The tag is SpinWheel's own constant, and SpinWheel is the component on the pointer, so both
    // sides use one name for the pegs.
    peg->SetTag(SpinWheel::kTriggerTag);
    auto* img = peg->AddComponent<ui::Image>();
    img->sprite = UiSprite("circle");
    img->color = kWhite;
    img->raycastTarget = false;
  }
  Panel(Node(holder, "Hub", AnchorPreset::Center, {0, 0}, {130, 130}), kWhite, "circle")->type =
      ui::ImageType::Simple;
  Picture(holder, "HubStar", AnchorPreset::Center, {0, 0}, {90, 90}, Icon("star"), kAccent);
  // The pointer above the wheel, pointing down at it; it ticks.
  SceneObject* pointer = Node(holder, "Pointer", AnchorPreset::Center, {0, 340}, {90, 70});
  // A quarter turn clockwise. The 90 by 70 picture is then 90 high and reaches from y = 295 to
  // 385, so its tip overlaps the ring of pegs at 306.
  pointer->transform().SetLocalEulerAngles({0, 0, -90});
  auto* arrow = pointer->AddComponent<ui::Image>();
  arrow->sprite = Icon("arrow");
  arrow->color = kRed;
  arrow->raycastTarget = false;
  pointer->AddComponent<SpinWheel>()->Wheel = &disc->transform();
  rm.SpinWheel = pointer;

  SceneObject* side = Node(screen, "Side", AnchorPreset::Center, {480, -60}, {660, 700});
  Panel(side, kCard);
  Text(side, "Earned", AnchorPreset::Top, {0, -40}, {600, 80}, "YOU EARNED", 52, kDim);
  Picture(side, "Coin", AnchorPreset::Top, {-175, -140}, {120, 120}, CoinSprite(), kWhite);
  rm.SpinWheelCoinsText =
      Text(side, "SpinWheelCoinsText", AnchorPreset::Top, {65, -135}, {300, 130}, "0", 110, kInk);
  // Aligned left so that a longer number grows away from the coin beside it.
  rm.SpinWheelCoinsText->alignment = ui::TextAlignment::Left;
  Text(side, "Hint", AnchorPreset::Center, {0, 20}, {600, 80}, "Spin to win more coins!", 42, kDim);
  // The handlers run long after this function has returned. They hold a Ref and test it at each
  // press, so a press with no manager behind it does nothing.
  Ref<ResultManager> self = &rm;
  rm.SpinBtn =
      ButtonNode(side, "SpinBtn", AnchorPreset::Center, {0, -120}, {440, 150}, kGreen, "SPIN", [self] {
        if (self) self->SpinClicked();
      })->gameObject();
  rm.NoSpinRewardContinueBtn = ButtonNode(side, "NoSpinRewardContinueBtn", AnchorPreset::Center, {0, -270},
                                          {440, 120}, kBlue, "CONTINUE",
                                          [self] {
                                            if (self) self->ZeroRewardContinueClicked();
                                          })
                                   ->gameObject();
  // Hidden at first, which leaves SPIN as the one button on this screen.
  rm.NoSpinRewardContinueBtn->SetActive(false);
}

// A round prize picture: a disc in a colour with a big caption.
SceneObject* Multiplier(SceneObject* parent, const char* name, const char* caption, Color color) {
  // Stretched over its parent and returned inactive, because the x2, x3 and sack pictures lie on
  // top of each other in the same 290 by 290 area.
  SceneObject* o = Node(parent, name, AnchorPreset::Stretch, {0, 0}, {0, 0});
  Panel(o, color, "circle")->type = ui::ImageType::Simple;
  Panel(Node(o, "Ring", AnchorPreset::Stretch, {0, 0}, {0, 0}), kWhite, "ring")->type = ui::ImageType::Simple;
  Outlined(Text(o, "Caption", AnchorPreset::Stretch, {0, 0}, {0, 0}, caption, 150, kWhite), 8);
  o->SetActive(false);
  return o;
}

// Builds the prize card with its two ways out: the green button goes to RewardedVideoClicked and
// the grey one turns the prize down.
void BuildRewardScreen(ResultManager& rm, SceneObject* canvas) {
  SceneObject* screen = Screen(canvas, "RewardScreen");
  rm.RewardScreen = screen;
  SceneObject* card = Node(screen, "Card", AnchorPreset::Center, {0, -10}, {1000, 900});
  Panel(card, kCard);
  Text(card, "Title", AnchorPreset::Top, {0, -30}, {900, 120}, "YOUR PRIZE!", 86, kInk);
  SceneObject* picture = Node(card, "SpinRewardImage", AnchorPreset::Top, {0, -160}, {290, 290});
  rm.SpinRewardImage = picture;
  // These are the colours of wheel segments 1 and 2. Segments 5 and 4 carry the same prizes in
  // other colours, so after those the picture matches the wheel by its caption only.
  rm.X2 = Multiplier(picture, "X2", "x2", {0.24f, 0.6f, 1.0f, 1});
  rm.X3 = Multiplier(picture, "X3", "x3", {0.35f, 0.82f, 0.36f, 1});
  // The sack: a brown bag, its tie, and a coin on it.
  SceneObject* sack = Node(picture, "Sack", AnchorPreset::Stretch, {0, 0}, {0, 0});
  Panel(Node(sack, "Bag", AnchorPreset::Bottom, {0, 0}, {250, 220}), {0.62f, 0.4f, 0.2f, 1}, "rounded");
  Panel(Node(sack, "Neck", AnchorPreset::Top, {0, -20}, {120, 70}), {0.62f, 0.4f, 0.2f, 1}, "rounded");
  Panel(Node(sack, "Tie", AnchorPreset::Top, {0, -80}, {150, 26}), {0.4f, 0.24f, 0.1f, 1}, "capsule");
  Picture(sack, "Coin", AnchorPreset::Bottom, {0, 40}, {130, 130}, CoinSprite(), kWhite);
  sack->SetActive(false);
  rm.Sack = sack;

  Picture(card, "Coin", AnchorPreset::Center, {-165, -50}, {110, 110}, CoinSprite(), kWhite);
  rm.SpinRewardCoinsText =
      Text(card, "SpinRewardCoinsText", AnchorPreset::Center, {80, -45}, {320, 130}, "0", 110, kInk);
  rm.SpinRewardCoinsText->alignment = ui::TextAlignment::Left;
  Ref<ResultManager> self = &rm;
  // No caption is passed, because this button needs its text moved: the video icon takes up 40 to
  // 130 from the left edge, and the label added below is shifted by 50 to make room for it.
  ui::Button* collect = ButtonNode(card, "CollectRewardBtn", AnchorPreset::Bottom, {0, 170}, {560, 150},
                                   kGreen, nullptr, [self] {
                                     if (self) self->RewardedVideoClicked();
                                   });
  Picture(collect->gameObject(), "Video", AnchorPreset::Left, {40, 0}, {90, 90}, Icon("video"), kWhite);
  ui::Label* caption =
      Text(collect->gameObject(), "Caption", AnchorPreset::Stretch, {50, 0}, {0, 0}, "COLLECT", 52, kWhite);
  caption->outlineWidth = 3;
  caption->outlineColor = {0, 0, 0, 0.35f};
  // Declining ends the reward step (SkipRewardClicked): the onward buttons come and the pay is counted.
  ui::Button* decline = ButtonNode(card, "NoThanksBtn", AnchorPreset::Bottom, {0, 45}, {360, 96},
                                   {0.62f, 0.62f, 0.72f, 1}, "NO THANKS", [self] {
                                     if (self) self->SkipRewardClicked();
                                   });
  if (auto* l = decline->gameObject()->GetComponentInChildren<ui::Label>()) l->fontSize = 40;
}

// A burst of icons from one element into another, off until collected.
void Burst(ResultManager& rm, SceneObject* parent, const char* name, ui::RectTransform* from,
           ui::RectTransform* to, ui::SpriteRef icon, bool xp) {
  // The order of the steps matters. The node is inactive while the component is added and filled,
  // so the component cannot start with empty fields.
  SceneObject* o = Node(parent, name, AnchorPreset::Stretch, {0, 0}, {0, 0});
  o->SetActive(false);
  ui::Image* coin =
      Picture(o, "Icon", AnchorPreset::Center, {0, 0}, {72, 72}, std::move(icon), xp ? kAccent : kWhite);
  // The icon itself stays hidden; it is handed to the component as Coin, the picture the burst
  // works with.
  coin->gameObject()->SetActive(false);
  auto* burst = o->AddComponent<CoinsCollectionAnimation>();
  // Disabled before the node is activated again, so that activating it does not set off the burst.
  // From then on, enabling the component is enough.
  burst->SetEnabled(false);
  burst->StartRect = from;
  burst->EndRect = to;
  burst->Coin = coin->gameObject();
  burst->IsXp = xp;
  o->SetActive(true);
  (xp ? rm.XpCollect : rm.CoinsCollect) = burst;
}

// Builds the card with the section marks, summary and earnings, then the onward buttons, and last
// the level and balance at the top with the bursts that fly to them.
void BuildStatsScreen(ResultManager& rm, SceneObject* canvas) {
  SceneObject* screen = Screen(canvas, "ResultStatsScreen");
  rm.ResultStatsScreen = screen;
  Ref<ResultManager> self = &rm;

  SceneObject* card = Node(screen, "Card", AnchorPreset::Center, {0, 40}, {1080, 600});
  Panel(card, kCard);
  rm.LevelNameText =
      Text(card, "LevelNameText", AnchorPreset::Top, {0, -35}, {1080, 110}, "TOURNAMENT", 76, kInk);
  // The three sections' marks (tournament).
  SceneObject* steps = Node(card, "StepsObject", AnchorPreset::Top, {0, -150}, {620, 150});
  rm.StepsObject = steps;
  static constexpr const char* kStepNames[3] = {"ROUND 1", "ROUND 2", "FINAL"};
  for (int s = 0; s < 3; ++s) {
    SceneObject* slot = Node(steps, ("Step" + std::to_string(s)).c_str(), AnchorPreset::Top,
                             {-210.0f + 210.0f * s, 0}, {120, 120});
    Panel(slot, {0.88f, 0.88f, 0.94f, 1}, "circle")->type = ui::ImageType::Simple;
    ui::Image* mark = Picture(slot, "Mark", AnchorPreset::Center, {0, 0}, {96, 96}, Icon("check"), kGreen);
    // A scale of zero keeps the mark active but invisible, so the section looks undecided until
    // the mark is scaled up.
    mark->transform().SetLocalScale(Vec3(0));
    // Added in section order, so Steps[2] belongs to the final, just as results[2] does in
    // Rewards::Tournament.
    rm.Steps.emplace_back(mark);
    Text(steps, "Caption", AnchorPreset::Top, {-210.0f + 210.0f * s, -122}, {200, 40}, kStepNames[s], 28,
         kDim);
  }
  // The summary picture and the earnings.
  rm.GameSummryImg =
      Picture(card, "GameSummryImg", AnchorPreset::Center, {-250, -100}, {190, 190}, Icon("trophy"), kAccent);
  rm.GameSummryText =
      Text(card, "GameSummryText", AnchorPreset::Center, {-250, -235}, {460, 60}, "", 40, kDim);
  Picture(card, "XpIcon", AnchorPreset::Center, {140, -75}, {100, 100}, Icon("star"), kAccent);
  rm.ResultXpText = Text(card, "ResultXpText", AnchorPreset::Center, {320, -75}, {240, 110}, "0", 90, kInk);
  rm.ResultXpText->alignment = ui::TextAlignment::Left;
  Picture(card, "CoinIcon", AnchorPreset::Center, {140, -195}, {100, 100}, CoinSprite(), kWhite);
  rm.ResultCoinsText =
      Text(card, "ResultCoinsText", AnchorPreset::Center, {320, -195}, {240, 110}, "0", 90, kInk);
  rm.ResultCoinsText->alignment = ui::TextAlignment::Left;

  // The way on.
  rm.MenuBtn =
      ButtonNode(screen, "MenuBtn", AnchorPreset::Bottom, {-320, 60}, {440, 140}, kBlue, "MENU", [self] {
        if (self) self->ToMenu();
      })->gameObject();
  // RETRY and the two CONTINUE buttons share one place to the right of MENU, so no more than one
  // of the three can be shown at a time.
  rm.RetryNormalBtn =
      ButtonNode(screen, "RetryNormalBtn", AnchorPreset::Bottom, {320, 60}, {440, 140}, kAccent, "RETRY",
                 [self] {
                   if (self) self->ContinueNormalRetryLevel();
                 })
          ->gameObject();
  rm.NormalContinueBtn =
      ButtonNode(screen, "NormalContinueBtn", AnchorPreset::Bottom, {320, 60}, {440, 140}, kGreen, "CONTINUE",
                 [self] {
                   if (self) self->ContinueNormalLevel();
                 })
          ->gameObject();
  rm.TournamentContinueBtn = ButtonNode(screen, "TournamentContinueBtn", AnchorPreset::Bottom, {320, 60},
                                        {440, 140}, kGreen, "CONTINUE",
                                        [self] {
                                          if (self) self->ContinueTournament();
                                        })
                                 ->gameObject();
  // All four are hidden together, so the player cannot leave before the manager puts up the ones
  // that fit the mode.
  for (const Ref<SceneObject>& b :
       {rm.MenuBtn, rm.RetryNormalBtn, rm.NormalContinueBtn, rm.TournamentContinueBtn})
    b->SetActive(false);

  // The player's level and balance along the top, over the card (the bursts fly into them).
  SceneObject* badge = Node(screen, "XpBadge", AnchorPreset::TopLeft, {40, -30}, {150, 150});
  Picture(badge, "Star", AnchorPreset::Stretch, {0, 0}, {0, 0}, Icon("star"), kAccent);
  rm.XPlevelText =
      Outlined(Text(badge, "XPlevelText", AnchorPreset::Center, {0, -4}, {120, 80}, "0", 54, kWhite), 4);
  SceneObject* barBack = Node(screen, "XpBarBack", AnchorPreset::TopLeft, {200, -85}, {440, 46});
  Panel(barBack, {0.1f, 0.08f, 0.2f, 0.75f}, "capsule");
  rm.XpBar = XpBarFill(barBack);
  SceneObject* balance = Node(screen, "CoinBalance", AnchorPreset::TopRight, {-40, -45}, {380, 110});
  Panel(balance, {0.1f, 0.08f, 0.2f, 0.75f}, "capsule");
  ui::Image* balanceCoin =
      Picture(balance, "Coin", AnchorPreset::Left, {10, 0}, {96, 96}, CoinSprite(), kWhite);
  rm.CoinsText = Text(balance, "CoinsText", AnchorPreset::Stretch, {40, 0}, {0, 0}, "0", 64, kWhite);
  // The inset of 110 keeps the number clear of the coin, which ends at 10 + 96 = 106 from the
  // left. With the right alignment, a longer balance grows towards the coin.
  rm.CoinsText->GetComponent<ui::RectTransform>()->SetInsets(110, 0, 30, 0);
  rm.CoinsText->alignment = ui::TextAlignment::Right;

  // The bursts are made last because they take the rects of elements built above: each starts at
  // its earnings text and ends at the badge or at the balance's coin.
  Burst(rm, screen, "XpCollect", rm.ResultXpText->GetComponent<ui::RectTransform>(),
        badge->GetComponent<ui::RectTransform>(), Icon("star"), true);
  Burst(rm, screen, "CoinsCollect", rm.ResultCoinsText->GetComponent<ui::RectTransform>(),
        balanceCoin->GetComponent<ui::RectTransform>(), CoinSprite(), false);
}

}  // namespace

// Sets up the shared services first, then the inactive manager, the podium and the canvas. A new
// piece that the manager needs must be built and assigned before the last line, which wakes it.
void BuildResultScene(Scene&) {
  EnsureProcessServices();
  SceneObject* managerObject = SceneObject::Create("ResultManager");
  managerObject->SetActive(false);  // it sets the scene up when enabled, once every field is in
  auto* rm = managerObject->AddComponent<ResultManager>();
  BuildPodium(*rm);

  SceneObject* canvas = SceneObject::Create("ResultCanvas");
  canvas->AddComponent<ui::Canvas>()->sortOrder = 10;
  // Created ahead of the three screens so that it lies behind them; its alpha of 0.6 darkens the
  // podium without hiding it.
  SceneObject* black = Screen(canvas, "BlackBG");
  Panel(black, {0.04f, 0.03f, 0.12f, 0.6f}, "white");
  rm->BlackBG = black;
  BuildWheelScreen(*rm, canvas);
  BuildRewardScreen(*rm, canvas);
  BuildStatsScreen(*rm, canvas);
  // The section marks and the summary picture were built with a check and a trophy; these are the
  // sprites the manager can choose from to replace them.
  rm->Tick = Icon("check");
  rm->Cross = Icon("close");
  rm->Crown = Icon("crown");
  rm->Won = Icon("trophy");
  rm->Lose = Icon("close");
  managerObject->SetActive(true);
}

}  // namespace wobble
