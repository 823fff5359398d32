#include "devtools/autoplay.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "levels/block_party.hpp"
#include "levels/door_dash_level.hpp"
#include "levels/fall_mountain.hpp"
#include "levels/finish_rule.hpp"
#include "levels/fruit_chute.hpp"
#include "levels/gate_crash.hpp"
#include "levels/jump_rounds.hpp"
#include "levels/square_tile.hpp"
#include "levels/tip_toe_level.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/runtime/random.hpp"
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
// The stick at no skill and at full skill; the seconds between course corrections likewise.
constexpr float kStickLow = 0.75f, kStickHigh = 1.0f;
constexpr float kReactionSlow = 0.35f, kReactionQuick = 0.05f;
// Door round: it lines up this far in front of the door it tries, then runs through; a lane counts as
// passed once its COMP is this far beyond it.
constexpr float kLineUpDistance = 1.5f;
constexpr float kLanePassed = 0.6f;
// Tile round: the white tiles it follows lie at least this far ahead and within this reach.
constexpr float kWhiteTileAhead = 0.8f;
constexpr float kWhiteTileReach = 4.5f;
// Block round: it heeds a block this far away at most (a sharp player sooner than a slow one), and counts
// itself in its gap this close to the gap's middle.
constexpr float kBlockHeedLow = 8, kBlockHeedHigh = 24;
constexpr float kInGap = 0.6f;
// Jump rounds: it jumps when the arm is this many seconds off, give or take its timing; the error shrinks
// with skill.
constexpr float kArmLeadSeconds = 0.45f;
constexpr float kArmTimingError = 0.8f;
constexpr float kArmStandSeconds = 0.8f;
constexpr float kRingBand = 1.5f;
// Roll-out: beyond this distance from the middle it walks back.
constexpr float kDrumMiddle = 2;

// The lanes of the door or gate round being played, if it is one.
const std::vector<Ref<Transform>>* LanesOfRound() {
  if (DoorDashLevel* doors = DoorDashLevel::Instance()) return &doors->DoorLanes;
  if (GateCrash* gates = GateCrash::Instance()) return &gates->DoorLanes;
  return nullptr;
}

// A door half or gate piece of the round's lanes. The autoplayer makes for one door or gate at a time and
// waits at it, so its rays pass them: it cannot tell a locked door from one that opens, and it does not
// jump into a closing doorway.
bool IsLanePiece(const RaycastHit& hit) {
  return LanesOfRound() && hit.gameObject && hit.gameObject->name().rfind("Door_Piece", 0) == 0;
}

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

void Autoplay::AttachToGameplayScenes(bool standStill, float skill) {
  // An App starting or ending drops every subscription, so attaching again always subscribes afresh.
  if (gAttachment) SceneManager::UnsubscribeSceneLoaded(gAttachment);
  gAttachment = SceneManager::SubscribeSceneLoaded([standStill, skill](Scene& scene) {
    GameController* gc = GameController::Instance();
    if (scene.name() != "_GamePlay" || !gc) return;
    SceneObject* brain = SceneObject::Create("Autoplayer");
    gCurrent = brain->AddComponent<Autoplay>();
    gCurrent->Player = gc->_Player;
    gCurrent->StandStill = standStill;
    gCurrent->Skill = skill;
  });
}

void Autoplay::DetachFromGameplayScenes() {
  if (gAttachment) SceneManager::UnsubscribeSceneLoaded(gAttachment);
  gAttachment = 0;
}

Autoplay* Autoplay::Current() {
  return gCurrent.get();
}

float Autoplay::stick() const {
  return kStickLow + (kStickHigh - kStickLow) * std::clamp(Skill, 0.0f, 1.0f);
}

float Autoplay::reactionSeconds() const {
  return kReactionSlow + (kReactionQuick - kReactionSlow) * std::clamp(Skill, 0.0f, 1.0f);
}

Transform* Autoplay::FindFinishLine(SceneObject* level) {
  if (!level) return nullptr;
  for (Transform* t :
       {FinishOf<QualificationLevel>(level), FinishOf<DoorDashLevel>(level), FinishOf<GateCrash>(level),
        FinishOf<TipToeLevel>(level), FinishOf<FallMountain>(level), FinishOf<FruitChute>(level),
        FinishOf<DizzyHeights>(level)})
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
  planTimer_ = 0;
}

void Autoplay::Update() {
  if (!Choices) PressPlayWhenShown();
  GameController* gc = GameController::Instance();
  VelkController* body = Player.get();
  const bool running = gc && gc->Running() && body && body->COMP && body->gameObject()->activeInHierarchy() &&
                       !body->_IsQualified && !body->_IsDead;
  if (!running || StandStill) {
    heading_ = Vec3(0);
    Write(0, 0, 0);
    return;
  }
  Run(*body);
}

void Autoplay::PressPlayWhenShown() {
  GameController* gc = GameController::Instance();
  if (!gc || gc->CountingStarted()) return;
  UIController* ui = UIController::Instance();
  if (ui && ui->NormalInstructionPlayBtn) {
    SceneObject* button = ui->NormalInstructionPlayBtn.get();
    if (!button->activeInHierarchy()) return;
    if (auto* b = button->GetComponent<ui::Button>()) b->Click();
  } else if (gc->_CurrentLevel) {
    gc->StartCounting();  // no HUD: what the button would do
  }
  pressedPlay_ = gc->CountingStarted();
}

Vec3 Autoplay::Goal(const Vec3& at) {
  GameController* gc = GameController::Instance();
  SceneObject* level = gc ? gc->LevelCopy() : nullptr;
  if (level != finishLevel_.get()) {
    finishLevel_ = level;
    finish_ = FindFinishLine(level);
  }
  if (!finish_) return wander_;
  if (std::optional<Vec3> door = DoorGoal(at)) return *door;
  if (std::optional<Vec3> tile = WhiteTileGoal(at)) return *tile;
  const Vec3 f = finish_->position();
  // Aim a little past the line, across at its centre, and never backwards once level with it.
  const Vec3 to(f.x - at.x, 0, std::max(f.z + 3 - at.z, 1.0f));
  return Flat(to);
}

std::optional<Vec3> Autoplay::DoorGoal(const Vec3& at) {
  const std::vector<Ref<Transform>>* laneList = LanesOfRound();
  if (!laneList) return std::nullopt;
  DoorDashLevel* level = DoorDashLevel::Instance();  // null in the gate round
  int lane = 0;
  const int lanes = static_cast<int>(laneList->size());
  while (lane < lanes && (!(*laneList)[lane] || at.z > (*laneList)[lane]->position().z + kLanePassed)) ++lane;
  if (lane >= lanes) {
    doorLane_ = door_ = -1;
    return std::nullopt;
  }
  Transform& doors = *(*laneList)[lane];
  const int count = static_cast<int>(doors.childCount());
  if (count == 0) return std::nullopt;
  if (lane != doorLane_) {
    doorLane_ = lane;
    door_ = -1;
    triedDoors_.clear();
  }
  if (door_ < 0 || door_ >= count) {
    // The nearest door it has not tried; once somebody got through this lane it has seen which doors
    // gave way, as a player watching the others would.
    auto tried = [&](int d) {
      return std::find(triedDoors_.begin(), triedDoors_.end(), d) != triedDoors_.end();
    };
    std::vector<int> candidates;
    if (level && lane < static_cast<int>(level->LaneOpened.size()) && level->LaneOpened[lane] &&
        lane < static_cast<int>(level->OpenDoorLanes.size()))
      for (int d : level->OpenDoorLanes[lane].LanesOpenDoorsIndexes)
        if (d >= 0 && d < count && !tried(d)) candidates.push_back(d);
    if (candidates.empty())
      for (int d = 0; d < count; ++d)
        if (!tried(d)) candidates.push_back(d);
    if (candidates.empty()) {  // every door held: start over
      triedDoors_.clear();
      for (int d = 0; d < count; ++d) candidates.push_back(d);
    }
    float nearest = 1e9f;
    for (int d : candidates) {
      const float gap = std::abs(doors.GetChild(d)->position().x - at.x);
      if (gap < nearest) {
        nearest = gap;
        door_ = d;
      }
    }
  }
  const Vec3 door = doors.GetChild(door_)->position();
  // Lined up: within a quarter of the spacing of the lane's doors (the first two are neighbours).
  const float doorSpacing =
      std::abs(count > 1 ? doors.GetChild(1)->position().x - doors.GetChild(0)->position().x : 4.0f);
  const bool linedUp = std::abs(at.x - door.x) < 0.25f * doorSpacing;
  const Vec3 target = linedUp || at.z > door.z - kLineUpDistance * 0.5f ? door + Vec3(0, 0, 2)
                                                                        : door - Vec3(0, 0, kLineUpDistance);
  return Flat(target - at);
}

std::optional<Vec3> Autoplay::WhiteTileGoal(const Vec3& at) const {
  TipToeLevel* level = TipToeLevel::Instance();
  if (!level) return std::nullopt;
  // The nearest white tile in the next row or two ahead, not far to the side: somebody got that far on it.
  const SquareTile* best = nullptr;
  float nearest = kWhiteTileReach;
  for (const Ref<SquareTile>& tile : level->_AllSquareTiles) {
    if (!tile || !tile->IsRevealed()) continue;
    const Vec3 d = tile->transform().position() - at;
    if (d.z < kWhiteTileAhead || d.z > kWhiteTileReach || std::abs(d.x) > kWhiteTileReach) continue;
    const float gap = glm::length(Vec3(d.x, 0, d.z));
    if (gap < nearest) {
      nearest = gap;
      best = tile.get();
    }
  }
  if (!best) return std::nullopt;
  return Flat(best->transform().position() - at);
}

std::optional<Vec3> Autoplay::ArenaGoal(const Vec3& at) const {
  GameController* gc = GameController::Instance();
  const Level* level = gc ? gc->_CurrentLevel.get() : nullptr;
  if (!level) return std::nullopt;
  if (level->_Type == MovementType::RollOut) {
    if (std::abs(at.x) < kDrumMiddle) return std::nullopt;
    return Flat(Vec3(-at.x, 0, 0));
  }
  if (std::optional<Vec3> hold = JumpRoundHold(at)) return hold;
  BlockParty* party = BlockParty::Instance();
  if (level->_Type != MovementType::BlockParty || !party || !party->_BlocksContainer) return std::nullopt;
  // The nearest block still to come; its wall pieces mark the gaps with their children.
  const Transform* coming = nullptr;
  for (size_t i = 0; i < party->_BlocksContainer->childCount(); ++i) {
    const Transform* block = party->_BlocksContainer->GetChild(i);
    const float ahead = block->position().z - at.z;
    const float heed = Math::Lerp(kBlockHeedLow, kBlockHeedHigh, Skill);
    if (ahead > -0.5f && ahead < heed && (!coming || block->position().z < coming->position().z))
      coming = block;
  }
  if (!coming || coming->childCount() == 0) return std::nullopt;
  const Transform* piece = coming->GetChild(0);
  float nearest = 1e9f;
  for (size_t g = 0; g < piece->childCount(); ++g) {
    const float x = piece->GetChild(g)->position().x;
    if (std::abs(x - at.x) < std::abs(nearest - at.x)) nearest = x;
  }
  if (nearest > 1e8f) return std::nullopt;
  if (std::abs(nearest - at.x) < kInGap) return Vec3(0);
  return Flat(Vec3(nearest - at.x, 0, 0));
}

// The arm's own box, whose middle the game sized for the bots' jumps, if this is a jump round.
static const BoxCollider* JumpRoundBox() {
  const JumpClub* club = JumpClub::Instance();
  const JumpShowDown* showdown = JumpShowDown::Instance();
  return club ? club->_colider.get() : showdown ? showdown->_colider.get() : nullptr;
}

// A jump round is played from the ring where the arm passes quickly under a jump: as far out as the bots'
// jump box, with room to the edge. Nearer the pivot the arm is still under the feet when they come down.
std::optional<Vec3> Autoplay::JumpRoundHold(const Vec3& at) const {
  const BoxCollider* box = JumpRoundBox();
  const Transform* arm = box ? box->transform().parent() : nullptr;
  if (!arm) return std::nullopt;
  const Vec3 pivot = arm->position();
  const Vec3 boxAt = box->transform().position();
  const float ring = glm::length(Vec3(boxAt.x - pivot.x, 0, boxAt.z - pivot.z));
  Vec3 out = Vec3(at.x - pivot.x, 0, at.z - pivot.z);
  const float radius = glm::length(out);
  if (radius < 0.1f) return Vec3(1, 0, 0);
  out /= radius;
  if (std::abs(radius - ring) < kRingBand) return Vec3(0);
  return out * (ring - radius);
}

bool Autoplay::ArmArriving(const Vec3& at) {
  const BoxCollider* box = JumpRoundBox();
  const Transform* arm = box ? box->transform().parent() : nullptr;
  if (!arm) return false;
  auto heading = [](const Vec3& d) { return std::atan2(d.z, d.x) * Math::kRad2Deg; };
  auto wrap = [](float a) { return std::remainder(a, 360.0f); };
  const Vec3 pivot = arm->position();
  const float armAngle = heading(arm->right());
  const float rate = armSeen_ ? wrap(armAngle - lastArmAngle_) / std::max(Time::deltaTime(), 1e-4f) : 0;
  if (armSeen_ && std::abs(wrap(armAngle - lastArmAngle_)) > 90) jumpEarly_ = 0;
  lastArmAngle_ = armAngle;
  armSeen_ = true;
  const Vec3 offset = at - pivot;
  armSeconds_ = 1e9f;
  if (std::abs(rate) < 1 || glm::length(Vec3(offset.x, 0, offset.z)) < 0.5f) return false;
  // Degrees the arm still has to turn to reach it, the way it turns.
  float togo = wrap(heading(offset) - armAngle);
  if (rate < 0) togo = -togo;
  if (togo < 0) togo += 360;
  const float seconds = togo / std::abs(rate);
  // One timing error per sweep, drawn as the arm comes round.
  if (seconds > 1.5f)
    jumpEarly_ = Random::Range(-1.0f, 1.0f) * kArmTimingError * (1 - std::clamp(Skill, 0.0f, 1.0f));
  armSeconds_ = seconds;
  return seconds < kArmLeadSeconds + jumpEarly_;
}

void Autoplay::GiveUpDoor() {
  if (door_ >= 0) triedDoors_.push_back(door_);
  door_ = -1;
}

Autoplay::Probe Autoplay::Look(const Vec3& from, const Vec3& dir) const {
  Probe p;
  p.freeDistance = LookAhead;
  const Vec3 chest = from + Vec3(0, 0.3f, 0);
  for (const RaycastHit& hit :
       Physics::RaycastAll(chest, dir, LookAhead, WallMask(), QueryTriggerInteraction::Ignore))
    if (hit.normal.y < 0.6f && !IsLanePiece(hit)) {  // slopes it can walk up are not walls
      p.freeDistance = hit.distance;
      break;
    }
  const Vec3 knee = from - Vec3(0, 0.8f, 0);
  for (const RaycastHit& hit :
       Physics::RaycastAll(knee, dir, 1.5f, WallMask(), QueryTriggerInteraction::Ignore))
    if (hit.normal.y < 0.6f && !IsLanePiece(hit)) {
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
    if (door_ >= 0) {
      GiveUpDoor();  // the door held: the next one
    } else {
      sideBias_ = -sideBias_;
      detourTimer_ = kDetourSeconds;
      wantJump = finish_;
    }
    planTimer_ = 0;
  }
  if (detourTimer_ > 0) detourTimer_ -= dt;
  // The arm is watched every frame: a jump is all about its moment. As it comes it stops running, so that
  // the jump goes up rather than off the edge.
  const bool armJump = ArmArriving(at);
  if (armSeconds_ < kArmStandSeconds) {
    heading_ = Vec3(0);
    Steer(body, armJump);
    return;
  }
  // Between corrections it keeps the way it chose, as a thumb on a stick does.
  planTimer_ -= dt;
  if (planTimer_ > 0 && heading_ != Vec3(0) && !wantJump) {
    Steer(body, armJump);
    return;
  }
  planTimer_ = reactionSeconds();
  wantJump = wantJump || armJump;
  Vec3 goal = Goal(at);
  if (std::optional<Vec3> arena = ArenaGoal(at)) {
    if (*arena == Vec3(0)) {  // in its place: it waits there
      heading_ = Vec3(0);
      Steer(body, wantJump);
      return;
    }
    goal = *arena;
  }
  if (detourTimer_ > 0) goal = Turn(goal, sideBias_ * kDetourDegrees);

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
  Steer(body, wantJump);
}

void Autoplay::Steer(VelkController& body, bool wantJump) {
  const float dt = Time::deltaTime();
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
  const Vec3 local = glm::inverse(Math::Euler(0, yaw, 0)) * heading_ * stick();
  Write(local.z, local.x, j);
}

void Autoplay::Write(float v, float h, float j) {
  vertical_ = v;
  horizontal_ = h;
  jump_ = j;
  if (Choices) {
    Choices(v, h, j);
    return;
  }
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
                          WOBBLE_FIELD(StandStill), WOBBLE_FIELD(Skill))

}  // namespace wobble
