#include "round/autoplay.hpp"

#include <array>
#include <cmath>

#include "characters/velk_controller.hpp"
#include "core/level.hpp"
#include "levels/door_dash_level.hpp"
#include "levels/fall_mountain.hpp"
#include "levels/finish_rule.hpp"
#include "levels/gate_crash.hpp"
#include "levels/tip_toe_level.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/selectable.hpp"
#include "round/game_controller.hpp"
#include "round/ui_controller.hpp"

namespace wobble {
namespace {

// What it steers around: level geometry, closed doors and gates, block walls and moving obstacles. Doors
// that open sit on the default layer, so it runs at them and pushes through.
int WallMask() {
  return (1 << Layers::kGround) | (1 << Layers::kPartyBlocks) | (1 << Layers::kObstacles) |
         (1 << Layers::kPandulum) | (1 << Layers::kDullHit);
}

// What it can stand on: anything but characters.
int FloorMask() {
  return ~((1 << Layers::kBot) | (1 << Layers::kPlayer) | (1 << Layers::kRagdoll) |
           (1 << Layers::kIgnoreRaycast) | (1 << Layers::kDrowned));
}

// Headings tried around the way to the goal, nearest first; the sign is the side. Without a finish line
// there is no way back to avoid, so the fan opens wider.
constexpr std::array<float, 7> kFanDegrees = {0, 25, 50, 75, 100, 130, 160};
constexpr float kFanLimitToFinish = 100;
// Without a finish line any drop is a fall out of the floor it stands on.
constexpr float kWanderFloorDepth = 1.5f;
constexpr float kJumpHoldSeconds = 0.2f;
constexpr float kJumpRestSeconds = 0.5f;
constexpr float kDetourSeconds = 1.2f;
constexpr float kDetourDegrees = 60;
constexpr float kProgressDistance = 0.5f;

template <class LevelClass>
Transform* FinishOf(SceneObject* level) {
  if (auto* l = level->GetComponentInChildren<LevelClass>(true)) return l->FinalLine.get();
  return nullptr;
}

Vec3 Flat(Vec3 v) {
  v.y = 0;
  return glm::length(v) > 1e-4f ? glm::normalize(v) : Vec3(0);
}

Vec3 Turn(const Vec3& dir, float degrees) {
  return Math::Euler(0, degrees, 0) * dir;
}

int gAttachment = 0;
Ref<Autoplay> gCurrent;

}  // namespace

void Autoplay::AttachToGameplayScenes(bool standStill) {
  // An App starting or ending drops every subscription, so attaching again always subscribes afresh.
  if (gAttachment) SceneManager::UnsubscribeSceneLoaded(gAttachment);
  gAttachment = SceneManager::SubscribeSceneLoaded([standStill](Scene& scene) {
    GameController* gc = GameController::Instance();
    if (scene.name() != "_GamePlay" || !gc) return;
    SceneObject* brain = SceneObject::Create("Autoplayer");
    gCurrent = brain->AddComponent<Autoplay>();
    gCurrent->Player = gc->_Player;
    gCurrent->StandStill = standStill;
  });
}

void Autoplay::DetachFromGameplayScenes() {
  if (gAttachment) SceneManager::UnsubscribeSceneLoaded(gAttachment);
  gAttachment = 0;
}

Autoplay* Autoplay::Current() {
  return gCurrent.get();
}

Transform* Autoplay::FindFinishLine(SceneObject* level) {
  if (!level) return nullptr;
  for (Transform* t :
       {FinishOf<QualificationLevel>(level), FinishOf<DoorDashLevel>(level), FinishOf<GateCrash>(level),
        FinishOf<TipToeLevel>(level), FinishOf<FallMountain>(level)})
    if (t) return t;
  return nullptr;
}

void Autoplay::OnDisable() {
  // Hands the axes back to the devices.
  VelkController* body = Player.get();
  for (const std::string& name :
       {body ? body->forwardBackward : std::string("Vertical"),
        body ? body->leftRight : std::string("Horizontal"), body ? body->jump : std::string("Jump"),
        body ? body->reachLeft : std::string("Grab"), body ? body->reachRight : std::string("Grab"),
        body ? body->dive : std::string("Dive")})
    Input::ClearAxisOverride(name);
  vertical_ = horizontal_ = jump_ = 0;
  heading_ = Vec3(0);
}

void Autoplay::Update() {
  PressPlayWhenShown();
  GameController* gc = GameController::Instance();
  VelkController* body = Player.get();
  const bool running = gc && gc->IsRoundRunning() && body && body->COMP &&
                       body->gameObject()->activeInHierarchy() && !body->_IsQualified && !body->_IsDead;
  if (!running || StandStill) {
    heading_ = Vec3(0);
    Write(0, 0, 0);
    return;
  }
  Run(*body);
}

void Autoplay::PressPlayWhenShown() {
  GameController* gc = GameController::Instance();
  if (!gc || gc->countingStarted()) return;
  UIController* ui = UIController::Instance();
  if (ui && ui->NormalInstructionPlayBtn) {
    SceneObject* button = ui->NormalInstructionPlayBtn.get();
    if (!button->activeInHierarchy()) return;
    if (auto* b = button->GetComponent<ui::Button>()) b->Click();
  } else if (gc->_CurrentLevel) {
    gc->StartCounting();  // no HUD: what the button would do
  }
  pressedPlay_ = gc->countingStarted();
}

Vec3 Autoplay::Goal(const Vec3& at) {
  GameController* gc = GameController::Instance();
  SceneObject* level = gc ? gc->levelCopy() : nullptr;
  if (level != finishLevel_.get()) {
    finishLevel_ = level;
    finish_ = FindFinishLine(level);
  }
  if (!finish_) return wander_;
  const Vec3 f = finish_->position();
  // Aim a little past the line, across at its centre, and never backwards once level with it.
  const Vec3 to(f.x - at.x, 0, std::max(f.z + 3 - at.z, 1.0f));
  return Flat(to);
}

Autoplay::Probe Autoplay::Look(const Vec3& from, const Vec3& dir) const {
  Probe p;
  p.freeDistance = LookAhead;
  const Vec3 chest = from + Vec3(0, 0.3f, 0);
  for (const RaycastHit& hit :
       Physics::RaycastAll(chest, dir, LookAhead, WallMask(), QueryTriggerInteraction::Ignore))
    if (hit.normal.y < 0.6f) {  // slopes it can walk up are not walls
      p.freeDistance = hit.distance;
      break;
    }
  const Vec3 knee = from - Vec3(0, 0.8f, 0);
  for (const RaycastHit& hit :
       Physics::RaycastAll(knee, dir, 1.5f, WallMask(), QueryTriggerInteraction::Ignore))
    if (hit.normal.y < 0.6f) {
      p.lowBlock = p.freeDistance > hit.distance + 0.5f;
      break;
    }
  const Vec3 down(0, -1, 0);
  // Without a finish line it looks twice as far for floor: it turns away from edges before reaching them.
  const float depth = finish_ ? FloorDepth : std::min(FloorDepth, kWanderFloorDepth + 1.2f);
  const float reach = finish_ ? 1.0f : 2.0f;
  p.floorNear = Physics::Raycast(from + dir * (StepAhead * reach) + Vec3(0, 0.5f, 0), down, depth,
                                 FloorMask(), QueryTriggerInteraction::Ignore)
                    .has_value();
  p.floorFar = Physics::Raycast(from + dir * (FarStepAhead * reach) + Vec3(0, 0.5f, 0), down, depth,
                                FloorMask(), QueryTriggerInteraction::Ignore)
                   .has_value();
  return p;
}

void Autoplay::Run(VelkController& body) {
  const float dt = Time::deltaTime();
  const Vec3 at = body.COMP->position();

  // Progress watch: standing against something for a while means the fan picked a dead end.
  progressTimer_ += dt;
  if (glm::length(Vec3(at.x - progressMark_.x, 0, at.z - progressMark_.z)) > kProgressDistance) {
    progressMark_ = at;
    progressTimer_ = 0;
  }
  bool wantJump = false;
  if (progressTimer_ > StuckSeconds) {
    progressTimer_ = 0;
    progressMark_ = at;
    sideBias_ = -sideBias_;
    detourTimer_ = kDetourSeconds;
    wantJump = finish_;
  }
  Vec3 goal = Goal(at);
  if (detourTimer_ > 0) {
    detourTimer_ -= dt;
    goal = Turn(goal, sideBias_ * kDetourDegrees);
  }

  // The fan: the first heading, nearest the goal's, that is clear with floor to step on (or a gap it can
  // jump); failing that, the one with the most room.
  Vec3 best = goal;
  Probe bestProbe;
  float bestRoom = -1;
  bool found = false;
  for (float degrees : kFanDegrees) {
    if (finish_ && degrees > kFanLimitToFinish) break;
    for (int side : {sideBias_, -sideBias_}) {
      const Vec3 dir = Turn(goal, side * degrees);
      const Probe p = Look(at, dir);
      // Racing, a gap is jumped; wandering a floor that vanishes, a gap is a hole to keep away from.
      const bool floor = finish_ ? p.floorNear || p.floorFar : p.floorNear && p.floorFar;
      if (p.freeDistance >= LookAhead && floor) {
        best = dir;
        bestProbe = p;
        found = true;
        if (degrees > 0) sideBias_ = side;  // keep turning the same way while it works
        break;
      }
      const float room = floor ? p.freeDistance : p.freeDistance * 0.25f;
      if (room > bestRoom) {
        bestRoom = room;
        best = dir;
        bestProbe = p;
      }
      if (degrees == 0) break;
    }
    if (found) break;
  }
  heading_ = best;
  if (!finish_ && found) wander_ = best;  // keeps the way it found until that one runs out
  if (finish_ && ((!bestProbe.floorNear && bestProbe.floorFar) || bestProbe.lowBlock)) wantJump = true;

  // A jump is a short press and a rest, so the body sees each one as a new press.
  float j = 0;
  if (jumpHold_ > 0) {
    jumpHold_ -= dt;
    j = 1;
    if (jumpHold_ <= 0) jumpRest_ = kJumpRestSeconds;
  } else if (jumpRest_ > 0) {
    jumpRest_ -= dt;
  } else if (wantJump) {
    jumpHold_ = kJumpHoldSeconds;
    j = 1;
  }

  // Into the camera's frame, the way the body reads its axes.
  Camera* cam = body.cam ? body.cam.get() : Camera::main();
  const float yaw = cam ? cam->transform().localEulerAngles().y : 0.0f;
  const Vec3 local = glm::inverse(Math::Euler(0, yaw, 0)) * heading_;
  Write(local.z, local.x, j);
}

void Autoplay::Write(float v, float h, float j) {
  vertical_ = v;
  horizontal_ = h;
  jump_ = j;
  VelkController* body = Player.get();
  Input::SetAxisOverride(body ? body->forwardBackward : "Vertical", v);
  Input::SetAxisOverride(body ? body->leftRight : "Horizontal", h);
  Input::SetAxisOverride(body ? body->jump : "Jump", j);
  Input::SetAxisOverride(body ? body->reachLeft : "Grab", 0);
  if (body && body->reachRight != body->reachLeft) Input::SetAxisOverride(body->reachRight, 0);
  Input::SetAxisOverride(body ? body->dive : "Dive", 0);
}

WOBBLE_REGISTER_COMPONENT(Autoplay, WOBBLE_FIELD(Player), WOBBLE_FIELD(LookAhead), WOBBLE_FIELD(StepAhead),
                          WOBBLE_FIELD(FarStepAhead), WOBBLE_FIELD(FloorDepth), WOBBLE_FIELD(StuckSeconds),
                          WOBBLE_FIELD(StandStill))

}  // namespace wobble
