#include "devtools/character_lab.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

#include "characters/hand_contact.hpp"
#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "levels/movers.hpp"
#include "levels/seesaw_platform.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/joints.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/scene/template_loader.hpp"

namespace wobble {

// Keeps the lab's camera behind and above a character's centre of mass (the player's where there is one),
// looking along +z.
class LabCamera : public Component {
 public:
  Ref<Transform> Target;
  void LateUpdate() override {
    if (!Target) return;
    const Vec3 t = Target->position();
    transform().SetPositionAndRotation(t + Vec3(2.4f, 1.3f, 4.6f), Math::Euler(10, 208, 0));
  }
};
WOBBLE_REGISTER_COMPONENT(LabCamera, WOBBLE_FIELD(Target))

namespace {

constexpr float kFrame = 1 / 60.0f;
constexpr int kPlayerLook = 0;  // the templates' own look
constexpr int kBotLook = 21;    // red: tells the bot from the blue player, and plays like any look

float Tilt(const SceneObject* part) {
  return Math::Angle(part->transform().up(), Vec3(0, 1, 0));
}

float Heading(const Vec3& v) {
  return std::atan2(v.z, v.x) * Math::kRad2Deg;
}

// The mass-weighted mean of the parts' centres of mass (the body's COMP point is smoothed in height).
Vec3 MassCentre(const VelkController& v) {
  Vec3 sum(0);
  float mass = 0;
  for (const auto& rb : v.Velk_RBParts)
    if (rb) {
      sum += rb->mass * rb->worldCenterOfMass();
      mass += rb->mass;
    }
  return mass > 0 ? sum / mass : v.Root->transform().position();
}

// A child of on that draws mesh at its local place and scale.
MeshRenderer* Look(SceneObject* on, MeshKind mesh, const Vec3& at, const Vec3& scale, const Color& color) {
  SceneObject* o = SceneObject::Create("Look", &on->transform());
  o->transform().SetLocalPosition(at);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  r->color = color;
  return r;
}

// A box floor on the Ground layer, its collider and look of the given size in its own axes.
SceneObject* Slab(const char* name, const Vec3& centre, const Vec3& size, const Quat& rotation,
                  const Color& color) {
  SceneObject* o = SceneObject::Create(name);
  o->SetLayer(Layers::kGround);
  o->transform().SetPositionAndRotation(centre, rotation);
  o->AddComponent<BoxCollider>()->size = size;
  Look(o, MeshKind::kBox, Vec3(0), size, color);
  return o;
}

// The speeds a round gives its characters: the level's, applied as the round controller applies them.
void UseRoundSpeeds(VelkController& v) {
  const Level round;
  v.moveSpeed = v.useControls ? round.PlayerSpeed : round.EnemySpeed;
  v.StepDuration = round.FeetSpeed;
}

// Exactly one look active, as the round dresses its characters.
void Wear(VelkController& v, int look) {
  auto* card = v.GetComponent<IdCard>();
  if (!card || look < 0 || look >= static_cast<int>(card->Skins.size()) || !card->Skins[look]) return;
  for (size_t k = 0; k < card->Skins.size(); ++k)
    if (card->Skins[k] && static_cast<int>(k) != look) card->Skins[k]->SetActive(false);
  card->Skins[look]->SetActive(true);
}

class Lab {
 public:
  // Without the flat ground when the scenario lays floors of its own.
  Lab(App& app, const LabOptions& options, bool flatGround) : app_(app), options_(options) {
    Input::ClearAxisOverrides();
    if (flatGround) FlatGround();
    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform().SetRotation(Math::Euler(50, -30, 0));
    sun->AddComponent<Light>();
    camera_ = SceneObject::Create("MainCamera");
    camera_->SetTag("MainCamera");
    camera_->AddComponent<Camera>();
    camera_->transform().SetPositionAndRotation(Vec3(2.4f, 2.3f, 4.6f), Math::Euler(10, 208, 0));
    follow_ = camera_->AddComponent<LabCamera>();
    // The player's forward: the course's +z. The picture is taken from the front, by the other camera.
    course_ = SceneObject::Create("CourseCamera");
    course_->AddComponent<Camera>()->SetEnabled(false);
  }
  static void FlatGround() {
    SceneObject* ground =
        Slab("LabGround", Vec3(0, -0.5f, 0), Vec3(400, 1, 400), Math::Identity(), {0.62f, 0.86f, 0.55f, 1});
    // Stripes across the course so that movement reads on screen.
    for (int i = -10; i <= 40; ++i)
      Look(ground, MeshKind::kBox, Vec3(0, 0.502f, 2.0f * i), Vec3(400, 0.002f, 0.6f), {0.55f, 0.8f, 0.5f, 1})
          ->castShadows = false;
  }
  Transform& course() { return course_->transform(); }
  ~Lab() { Input::ClearAxisOverrides(); }

  // A whole character of the template at the round's speeds in the given look; null, with one log line,
  // when the template does not give one.
  VelkController* Spawn(const char* key, const Vec3& at, int look) {
    std::shared_ptr<Template> t = Templates::LoadNow(key);
    SceneObject* o = t ? t->Instantiate(at, Math::Identity()) : nullptr;
    auto* v = o ? o->GetComponent<VelkController>() : nullptr;
    if (!v || !v->COMP || !v->Root) {
      Logger::Warning(std::string("character lab: the ") + key + " template did not give a whole character");
      return nullptr;
    }
    UseRoundSpeeds(*v);
    Wear(*v, look);
    if (v->useControls || !follow_->Target) follow_->Target = v->COMP;
    if (v->useControls) {
      Frame();  // the body picks the main camera at its start; it steers by the course's instead
      v->cam = course_->GetComponent<Camera>();
      spawnFrameHigh_ = GroundDistance(*v) > 5;
    }
    return v;
  }
  VelkController* Player(const Vec3& at = Vec3(0)) { return Spawn("Player", at, kPlayerLook); }

  void Frame() {
    app_.Step(kFrame);
    ++frame_;
    if (!options_.screenshot.empty() && frame_ == options_.screenshotFrame) Shoot();
  }
  void Seconds(float s, const std::function<void()>& each = {}) {
    const int n = static_cast<int>(s / kFrame + 0.5f);
    for (int i = 0; i < n; ++i) {
      Frame();
      if (each) each();
    }
  }
  // Frames until done() holds or the time runs out; the seconds it took, or -1.
  float Until(float limit, const std::function<bool()>& done, const std::function<void()>& each = {}) {
    const int n = static_cast<int>(limit / kFrame + 0.5f);
    for (int i = 1; i <= n; ++i) {
      Frame();
      if (each) each();
      if (done()) return i * kFrame;
    }
    return -1;
  }
  // Why the asked-for picture was not written; empty when it was or none was asked for.
  std::string Finish() {
    if (options_.screenshot.empty()) return {};
    if (options_.screenshotFrame < 0) Shoot();
    if (!shotTaken_)
      return "frame " + std::to_string(options_.screenshotFrame) + " is past the scenario's end at frame " +
             std::to_string(frame_);
    if (*written_) return {};
    return Window::Current() ? "it could not be written" : "no window";
  }
  static float GroundDistance(const VelkController& v) {
    auto hit = Physics::Raycast(v.Root->transform().position(), Vec3(0, -1, 0), Physics::kInfinity,
                                LayerMask::GetMask("Ground"));
    return hit ? hit->distance : 0.0f;
  }
  // Whether the body was high above ground in the frame that placed it.
  bool spawnFrameHigh() const { return spawnFrameHigh_; }
  static bool Upright(const VelkController& v) {
    return v.balanced && !v.isRagdoll && !v.inAir && Tilt(v.Root.get()) < 15;
  }

 private:
  void Shoot() {
    shotTaken_ = true;
    // Headless the request could only fail, with a log line of its own.
    if (Window::Current())
      Screenshot::Request(options_.screenshot, [written = written_](bool ok) { *written = ok; });
    app_.Step(kFrame);
  }
  App& app_;
  LabOptions options_;
  SceneObject* camera_ = nullptr;
  SceneObject* course_ = nullptr;
  LabCamera* follow_ = nullptr;
  long long frame_ = 0;
  bool shotTaken_ = false;
  std::shared_ptr<bool> written_ = std::make_shared<bool>(false);  // the request may answer after the lab
  bool spawnFrameHigh_ = false;
};

void Add(LabResult& r, const char* name, double v) {
  r.figures.emplace_back(name, v);
}
void Add(LabResult& r, const char* name, bool v) {
  r.figures.emplace_back(name, v);
}

void Stand(Lab& lab, VelkController& p, LabResult& r) {
  lab.Seconds(0.5f);
  const float startHeight = p.COMP->position().y;
  int frames = 0, balancedFrames = 0, layerChanges = 0, lastLayer = p.Root->layer();
  float maxTilt = 0, maxChange = 0;
  lab.Seconds(10, [&] {
    ++frames;
    balancedFrames += p.balanced ? 1 : 0;
    maxTilt = std::max({maxTilt, Tilt(p.Root.get()), Tilt(p.Body.get())});
    maxChange = std::max(maxChange, std::abs(p.COMP->position().y - startHeight) / startHeight);
    if (p.Root->layer() != lastLayer) ++layerChanges;
    lastLayer = p.Root->layer();
  });
  Add(r, "balanced_fraction", static_cast<double>(balancedFrames) / frames);
  Add(r, "max_tilt_deg", maxTilt);
  Add(r, "comp_height_change", maxChange);
  Add(r, "comp_height_start", startHeight);
  Add(r, "comp_height_end", p.COMP->position().y);
  Add(r, "layer_changes", static_cast<double>(layerChanges));
}

void Walk(Lab& lab, VelkController& p, LabResult& r) {
  lab.Seconds(0.5f);
  const Vec3 forward = Math::Normalized(Math::ProjectOnPlane(lab.course().forward(), {0, 1, 0}));
  const Vec3 start = p.COMP->position();
  int right = 0, left = 0;
  bool wasRight = p.StepRight, wasLeft = p.StepLeft, fell = false;
  float maxTilt = 0;
  Input::SetAxisOverride("Vertical", 1);
  lab.Seconds(5, [&] {
    right += p.StepRight && !wasRight ? 1 : 0;
    left += p.StepLeft && !wasLeft ? 1 : 0;
    wasRight = p.StepRight;
    wasLeft = p.StepLeft;
    maxTilt = std::max(maxTilt, Tilt(p.Root.get()));
    fell = fell || p.isRagdoll || Tilt(p.Root.get()) > 60;
  });
  Input::ClearAxisOverride("Vertical");
  Add(r, "distance", glm::dot(p.COMP->position() - start, forward));
  Add(r, "expected_min", 0.7 * p.moveSpeed * 5);
  Add(r, "right_swings", static_cast<double>(right));
  Add(r, "left_swings", static_cast<double>(left));
  Add(r, "max_tilt_deg", maxTilt);
  Add(r, "fell", fell);
}

void Turn(Lab& lab, VelkController& p, LabResult& r) {
  lab.Seconds(0.5f);
  Input::SetAxisOverride("Vertical", 1);
  lab.Seconds(2);
  // The stick goes fully to the right: the camera looks along +z, so the wanted heading is +x.
  Input::SetAxisOverride("Vertical", 0);
  Input::SetAxisOverride("Horizontal", 1);
  bool fell = false;
  lab.Seconds(1, [&] { fell = fell || p.isRagdoll; });
  const Vec3 wanted = lab.course().right();
  const Vec3 facing = p.Root->transform().forward();
  Add(r, "heading_error_deg", std::abs(Math::DeltaAngle(Heading(facing), Heading(wanted))));
  Add(r, "fell", fell);
}

void Jump(Lab& lab, VelkController& p, LabResult& r) {
  lab.Seconds(1);
  const float start = MassCentre(p).y;
  float top = start;
  bool wasInAir = false, landed = false;
  Input::SetAxisOverride("Jump", 1);
  auto watch = [&] {
    top = std::max(top, MassCentre(p).y);
    wasInAir = wasInAir || p.inAir;
    landed = landed || (wasInAir && !p.inAir);
  };
  lab.Seconds(0.1f, watch);
  Input::ClearAxisOverride("Jump");
  lab.Seconds(2.5f, watch);
  const float settle = lab.Until(
      3, [&] { return Lab::Upright(p); }, watch);
  Add(r, "rise", top - start);
  Add(r, "landed", landed);
  Add(r, "stood_again", settle >= 0);
}

// A dive after running for run seconds (none: from standing), the stick let go first or held forward.
void DiveAfter(Lab& lab, VelkController& p, LabResult& r, float run, bool holdStick) {
  lab.Seconds(0.5f);
  Input::SetAxisOverride("Vertical", run > 0 ? 1.0f : 0.0f);
  lab.Seconds(run);
  if (!holdStick) Input::ClearAxisOverride("Vertical");
  Input::SetAxisOverride("Dive", 1);
  const Vec3 from = MassCentre(p);
  const float standing = Lab::GroundDistance(p);
  float maxPitch = 0, t = 0, landedAt = -1;
  int down = 0;
  bool wasInAir = false, landed = false;
  auto watch = [&] {
    t += kFrame;
    maxPitch = std::max(maxPitch, Tilt(p.Body.get()));
    // Airborne, or with the hips low: the body is not on its feet.
    down += p.inAir || Lab::GroundDistance(p) < 0.7f * standing ? 1 : 0;
    wasInAir = wasInAir || p.inAir;
    if (wasInAir && !p.inAir && !landed) {
      landed = true;
      landedAt = t;
    }
  };
  lab.Seconds(0.1f, watch);
  Input::ClearAxisOverride("Dive");
  const float up = lab.Until(
      6, [&] { return landed && Lab::Upright(p); }, watch);
  Input::ClearAxisOverride("Vertical");
  const Vec3 to = MassCentre(p);
  Add(r, "max_pitch_deg", maxPitch);
  Add(r, "landed", landed);
  Add(r, "got_up", up >= 0);
  Add(r, "got_up_s", up < 0 || landedAt < 0 ? 99.0 : t - landedAt);
  Add(r, "down_s", down * kFrame);
  Add(r, "distance", glm::length(Vec2(to.x - from.x, to.z - from.z)));
}

void Dive(Lab& lab, VelkController& p, LabResult& r) {
  DiveAfter(lab, p, r, 1, false);
}
void DiveStill(Lab& lab, VelkController& p, LabResult& r) {
  DiveAfter(lab, p, r, 0, false);
}
void DiveRunning(Lab& lab, VelkController& p, LabResult& r) {
  DiveAfter(lab, p, r, 1, true);
}

// A sweeper as the rounds have them: an arm tagged "Rotator" at hip height, turning about a post, that
// starts lead degrees short of target and is moved by its transform (the physics sweeps it).
SceneObject* Sweeper(const Vec3& post, const Vec3& target, float lead, float degreesPerSecond) {
  constexpr float kLength = 5;
  const Vec3 d = target - post;
  SceneObject* arm = SceneObject::Create("Sweeper");
  arm->SetTag("Rotator");
  arm->SetLayer(Layers::kObstacles);
  // Yaw turns the arm's +z from the target's heading back by lead; the mover turns it on from there.
  arm->transform().SetPositionAndRotation(post,
                                          Math::Euler(0, std::atan2(d.x, d.z) * Math::kRad2Deg - lead, 0));
  auto* c = arm->AddComponent<BoxCollider>();
  c->size = Vec3(0.3f, 0.5f, kLength);
  c->center = Vec3(0, 1.1f, kLength / 2);
  Look(arm, MeshKind::kBox, c->center, c->size, {0.95f, 0.45f, 0.2f, 1});
  Look(arm, MeshKind::kCylinder, Vec3(0, 0.7f, 0), Vec3(0.4f, 1.4f, 0.4f), {0.5f, 0.5f, 0.55f, 1});
  auto* turn = arm->AddComponent<HurdlesRotations>();
  turn->IsYAxesRotation = true;
  turn->RotateSpeed = degreesPerSecond;
  return arm;
}

void Knockout(Lab& lab, VelkController& p, LabResult& r) {
  constexpr float kLead = 60, kSpeed = 180;  // the arm crosses the player a third of a second in
  lab.Seconds(1);
  const Vec3 from = MassCentre(p);
  const float rootStanding = p.Root->transform().position().y,
              headStanding = p.Head->transform().position().y;
  SceneObject* arm = Sweeper(Vec3(3, 0, 0), from, kLead, kSpeed);
  float t = 0, hitAt = -1, maxTilt = 0, rootLowest = rootStanding, headLowest = headStanding;
  bool limp = false;
  const float up = lab.Until(
      6, [&] { return hitAt >= 0 && !p._GotHit && !p.isRagdoll && Lab::Upright(p); },
      [&] {
        t += kFrame;
        // Once past the player the arm is taken away, so that it hits once.
        if (arm->activeSelf() && t * kSpeed > 2 * kLead) arm->SetActive(false);
        if (p._GotHit && hitAt < 0) hitAt = t;
        limp = limp || (p._GotHit && p.isRagdoll);
        maxTilt = std::max(maxTilt, Tilt(p.Root.get()));
        rootLowest = std::min(rootLowest, p.Root->transform().position().y);
        headLowest = std::min(headLowest, p.Head->transform().position().y);
      });
  const Vec3 to = MassCentre(p);
  Add(r, "limp", limp);  // knocked out inside the hit window
  Add(r, "max_tilt_deg", maxTilt);
  Add(r, "root_drop", rootStanding - rootLowest);
  Add(r, "head_drop", headStanding - headLowest);
  Add(r, "pushed", glm::length(Vec2(to.x - from.x, to.z - from.z)));
  Add(r, "got_up_s", up < 0 || hitAt < 0 ? 99.0 : up - hitAt);
}

bool Fall(Lab& lab, LabResult& r) {
  VelkController* player = lab.Player(Vec3(0, 8, 0));
  if (!player) return false;
  VelkController& p = *player;
  int above = lab.spawnFrameHigh() ? 1 : 0, fallingFrame = p.IsFalling ? above : -1;
  bool wasInAir = false, landed = false;
  float landedAt = -1, t = 0;
  const float up = lab.Until(
      10, [&] { return landed && Lab::Upright(p); },
      [&] {
        t += kFrame;
        if (fallingFrame < 0) {
          if (Lab::GroundDistance(p) > 5) ++above;
          if (p.IsFalling) fallingFrame = above;
        }
        wasInAir = wasInAir || p.inAir;
        if (wasInAir && !p.inAir && !landed) {
          landed = true;
          landedAt = t;
        }
      });
  Add(r, "falling_frame", static_cast<double>(fallingFrame));
  Add(r, "landed", landed);
  Add(r, "got_up_s", up < 0 || landedAt < 0 ? 99.0 : up - landedAt);
  return true;
}

bool Grab(Lab& lab, LabResult& r) {
  VelkController* player = lab.Player();
  VelkController* other = player ? lab.Spawn("Bot", Vec3(0, 0, 2.2f), kBotLook) : nullptr;
  if (!other) return false;
  VelkController &p = *player, &bot = *other;
  lab.Seconds(0.5f);
  std::vector<HandContact*> hands = p.gameObject()->GetComponentsInChildren<HandContact>(true);
  auto holding = [&] {
    for (HandContact* h : hands)
      if (h->hasJoint) return true;
    return false;
  };
  Input::SetAxisOverride("Grab", 1);
  Input::SetAxisOverride("Vertical", 1);
  bool held = false;
  lab.Until(
      4, [&] { return held; }, [&] { held = held || holding(); });
  Input::SetAxisOverride("Vertical", 0);
  lab.Seconds(0.6f, [&] { held = held || holding(); });
  const bool stillHeld = holding();
  Input::ClearAxisOverride("Grab");
  Input::ClearAxisOverride("Vertical");
  bool thrown = false, limp = false;
  lab.Seconds(0.5f, [&] {
    thrown = thrown || (stillHeld && !holding() && bot._GotHit);
    limp = limp || bot.isRagdoll;
  });
  Add(r, "held", held);
  Add(r, "held_after_stop", stillHeld);
  Add(r, "thrown", thrown);
  Add(r, "bot_limp", limp);
  return true;
}

constexpr float kRide = 3;  // seconds on each moving floor
constexpr Color kStone{0.75f, 0.72f, 0.68f, 1};

Vec3 Flat(const Vec3& v) {
  return Math::ProjectOnPlane(v, Vec3(0, 1, 0));
}

// The fraction of a floor's travel along `along` (2 units/s) that carried the player standing on it. The
// floor slides as the levels' platforms do, by its transform along the local z of a rail; long enough that
// a player left behind stays on it.
float FloorCarried(Lab& lab, const Vec3& at, const Vec3& along, bool& made) {
  constexpr float kSpeed = 2;
  SceneObject* rail = SceneObject::Create("Rail");
  rail->transform().SetPositionAndRotation(at + Vec3(0, 0.25f, 0), Math::LookRotation(along));
  SceneObject* floor = Slab("MovingFloor", Vec3(0), Vec3(6, 0.5f, 20), Math::Identity(), kStone);
  floor->transform().SetParent(&rail->transform(), false);
  VelkController* p = lab.Player(at - 3.0f * along + Vec3(0, 0.5f, 0));
  if (!(made = p != nullptr)) return 0;
  lab.Seconds(0.5f);
  const Vec3 from = MassCentre(*p);
  auto* slide = floor->AddComponent<PunchPlatform>();
  slide->Zmax = kSpeed * kRide;
  slide->moveSpeed = kSpeed * kFrame;  // per frame
  lab.Seconds(kRide);
  Destroy(slide);
  const float carried = glm::dot(MassCentre(*p) - from, along) / floor->transform().localPosition().z;
  Destroy(p->gameObject());
  return carried;
}

// The player standing, no input, on floors that move him: sliding sideways and forwards, a turning disc
// and a see-saw. The floors move as the levels' movers move them, by their transforms, which the physics
// sweeps.
bool Ride(Lab& lab, LabResult& r) {
  const Vec3 up(0, 1, 0);
  bool made = false;
  Add(r, "floor_carried", FloorCarried(lab, Vec3(0, 0, 0), Vec3(1, 0, 0), made));
  if (!made) return false;
  Add(r, "floor_carried_forward", FloorCarried(lab, Vec3(0, 0, 40), Vec3(0, 0, 1), made));

  // 30 degrees/s about its local z, upright; the player stands 2.5 from the hub.
  const Vec3 hub(30, 0.25f, 0);
  SceneObject* disc = Slab("Disc", hub, Vec3(8, 8, 0.5f), Math::Euler(-90, 0, 0), kStone);
  VelkController* p = lab.Player(hub + Vec3(2.5f, 0.25f, 0));
  if (!p) return false;
  lab.Seconds(0.5f);
  const Vec3 spokeFrom = Flat(MassCentre(*p) - hub), discFrom = disc->transform().right();
  auto* spin = disc->AddComponent<PlatformSpin>();
  spin->speed = 30 * kFrame;  // per frame
  lab.Seconds(kRide);
  Destroy(spin);
  Add(r, "disc_carried",
      Math::SignedAngle(spokeFrom, Flat(MassCentre(*p) - hub), up) /
          Math::SignedAngle(discFrom, disc->transform().right(), up));
  Destroy(p->gameObject());

  // Authored as the levels' see-saws: 270 degrees about x, hinged about its up axis, which the feet turn it
  // about, 15 units to each side (how far out feet tip it harder) and high enough to tilt 20 degrees. The
  // player stands 3 units out, so that his feet tip it.
  const Vec3 pivot(60, 5.5f, 0);
  SceneObject* plank = Slab("SeeSaw", pivot, Vec3(30, 4, 0.5f), Math::Euler(270, 0, 0), kStone);
  plank->SetTag("SeeSawPlatform");
  plank->AddComponent<RigidBody>()->mass = 200;
  auto* hinge = plank->AddComponent<ConfigurableJoint>();
  hinge->axis = Vec3(0, 1, 0);
  hinge->angularYMotion = hinge->angularZMotion = ConfigurableJointMotion::Locked;
  plank->AddComponent<SeeSawPlatform>();
  p = lab.Player(pivot + Vec3(3, 0.25f, 0));
  if (!p) return false;
  int frames = 0, balanced = 0;
  float maxTilt = 0;
  lab.Seconds(kRide + 0.5f, [&] {
    ++frames;
    balanced += p->balanced ? 1 : 0;
    maxTilt = std::max(maxTilt, Math::Angle(plank->transform().forward(), up));
  });
  Add(r, "balanced_fraction", static_cast<double>(balanced) / frames);
  Add(r, "seesaw_max_tilt_deg", maxTilt);
  return true;
}

// A bot at its round speed walking straight on across two tiles laid side by side with a seam of 6 cm
// between them along its way and nothing below: its hips over the seam, a foot on either tile.
bool Gap(Lab& lab, LabResult& r) {
  constexpr float kSeam = 0.06f, kTile = 4;
  const Color tile{0.93f, 0.82f, 0.55f, 1};
  for (float side : {-1.0f, 1.0f})
    Slab("Tile", Vec3(side * (kTile + kSeam) / 2, -0.5f, 15), Vec3(kTile, 1, 40), Math::Identity(), tile);
  VelkController* bot = lab.Spawn("Bot", Vec3(0), kBotLook);
  if (!bot) return false;
  bot->EnemyInput = Vec2(0, 1);  // its own forward, +z: along the seam
  const Vec3 from = MassCentre(*bot);
  int inAir = 0;
  lab.Seconds(2, [&] { inAir += bot->inAir ? 1 : 0; });
  Add(r, "air_frames", static_cast<double>(inAir));
  Add(r, "distance", MassCentre(*bot).z - from.z);
  return true;
}

// A scenario of the player alone, standing at the origin.
template <void (*F)(Lab&, VelkController&, LabResult&)>
bool Alone(Lab& lab, LabResult& r) {
  VelkController* p = lab.Player();
  if (p) F(lab, *p, r);
  return p != nullptr;
}

struct Scenario {
  const char* name;
  bool (*run)(Lab&, LabResult&);  // false when a character could not be made
  bool flatGround = true;
};

constexpr Scenario kScenarios[] = {
    {"stand", Alone<Stand>},
    {"walk", Alone<Walk>},
    {"turn", Alone<Turn>},
    {"jump", Alone<Jump>},
    {"dive", Alone<Dive>},
    {"dive_still", Alone<DiveStill>},
    {"dive_run", Alone<DiveRunning>},
    {"knockout", Alone<Knockout>},
    {"fall", Fall},
    {"grab", Grab},
    {"ride", Ride},
    {"gap", Gap, false},
};

}  // namespace

double LabResult::Number(std::string_view name) const {
  for (const auto& [k, v] : figures)
    if (k == name && std::holds_alternative<double>(v)) return std::get<double>(v);
  return std::numeric_limits<double>::quiet_NaN();
}

bool LabResult::Flag(std::string_view name) const {
  for (const auto& [k, v] : figures)
    if (k == name && std::holds_alternative<bool>(v)) return std::get<bool>(v);
  return false;
}

std::string LabResult::Json() const {
  nlohmann::ordered_json o;
  o["scenario"] = scenario;
  for (const auto& [k, v] : figures) {
    if (std::holds_alternative<bool>(v))
      o[k] = std::get<bool>(v);
    else
      o[k] = std::round(std::get<double>(v) * 1000) / 1000;
  }
  return o.dump();
}

const std::vector<std::string>& LabScenarios() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Scenario& s : kScenarios) n.emplace_back(s.name);
    return n;
  }();
  return names;
}

std::optional<LabResult> RunCharacterLab(App& app, std::string_view scenario, const LabOptions& options) {
  const Scenario* chosen = nullptr;
  for (const Scenario& s : kScenarios)
    if (s.name == scenario) chosen = &s;
  if (!chosen) {
    Logger::Warning("character lab: no scenario named \"" + std::string(scenario) + "\"");
    return std::nullopt;
  }
  Random::InitState(options.seed);
  Lab lab(app, options, chosen->flatGround);
  LabResult r;
  r.scenario = std::string(scenario);
  if (!chosen->run(lab, r)) return std::nullopt;
  r.screenshotProblem = lab.Finish();
  return r;
}

}  // namespace wobble
