/*
 * Steers one bot. Each frame Update picks a steering method by the bot's MovementType; it turns
 * rays, tiles, lanes or the ball into moveDirection, and PushDirection hands that to the
 * VelkController as its input. Headings are degrees on the ground plane from +x towards +z, so 90
 * runs towards larger z, where the finish lines are crossed. Start has to find the VelkController
 * first, as Update does nothing without it. After the steering, FinishTest compares the bot's z
 * with the line and qualifies it once. Delayed calls end a grab and choose a new door or gate
 * after a bounce.
 */
#include "bots/enemy_controller.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "bots/bot_targets.hpp"
#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "core/round_state.hpp"
#include "levels/fall_mountain.hpp"
#include "levels/finish_rule.hpp"
#include "levels/fruit_chute.hpp"
#include "levels/hax_platform.hpp"
#include "levels/race_levels.hpp"
#include "levels/square_tile.hpp"
#include "levels/tip_toe_level.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "services/sound_manager.hpp"

namespace wobble {
namespace {

using M = MovementType;

constexpr int Mask(int layer) {
  return 1 << layer;
}

// A hit surface facing up more steeply than this is floor (or a slope to walk up), not a wall.
constexpr float kFloorNormalY = 0.7f;

// For a unit normal, y is the cosine of the slope: a 30 degree ramp has 0.87 and is floor, a 60
// degree one has 0.5 and is a wall. Undersides have a negative y and count as walls too.
bool IsWallNormal(const Vec3& normal) {
  return normal.y < kFloorNormalY;
}

// The kind the ray lengths follow: the loaded level's, or the bot's own outside a round.
MovementType LoadedKind(MovementType fallback) {
  const RoundState* round = RoundState::Current();
  const Level* level = round ? round->CurrentLevel() : nullptr;
  return level ? level->_Type : fallback;
}

// Pieces are recognised by object name alone, so renaming them in a level would stop bots from
// reacting to them. The door round leaves out the third piece, the gate round includes it.
bool IsDoorPiece(const RaycastHit& hit, bool includeThird) {
  if (!hit.collider) return false;
  const std::string& name = hit.collider->gameObject()->name();
  return name == "Door_Piece_1" || name == "Door_Piece_2" || (includeThird && name == "Door_Piece_3");
}

}  // namespace

// ---------------------------------------------------------------- shared terms

Vec3 EnemyController::CompPosition() const {
  if (_VelkController && _VelkController->COMP) return _VelkController->COMP->position();
  return transform().position();
}

Transform* EnemyController::RootPart() const {
  VelkController* v = _VelkController.get();
  if (!v) return nullptr;
  if (!v->Velk_Parts.empty() && v->Velk_Parts[0]) return &v->Velk_Parts[0]->transform();
  return v->Root ? &v->Root->transform() : nullptr;
}

Vec3 EnemyController::RootForward() const {
  Transform* root = RootPart();
  return root ? root->forward() : transform().forward();
}

// Facing +x gives 0 and facing +z gives 90. The result lies between -180 and 180, but callers may
// add to it freely because AimAt only takes its sine and cosine.
float EnemyController::FacingHeading() const {
  const Vec3 f = RootForward();
  return std::atan2(f.z, f.x) * Math::kRad2Deg;
}

// The target lies at height 0, not at the bot's height, so the direction tilts and its flat part
// is a little shorter than 1. At height 10, a reach of 40 leaves 0.97 and a reach of 100 leaves
// 0.995.
void EnemyController::AimAt(float heading, float reach) {
  const Vec3 comp = CompPosition();
  const float h = heading * Math::kDeg2Rad;
  const Vec3 target(comp.x + reach * std::cos(h), 0, comp.z + reach * std::sin(h));
  moveDirection = Math::Normalized(target - comp);
}

void EnemyController::HeadFor(const Vec3& point) {
  moveDirection = Math::Normalized(point - CompPosition());
}

// Draws from the half circle behind the bot: facing 90 gives 180 to 360, which has no part along
// +z. It also restarts DirectionTimer, which SteerWander uses to time its jumps.
float EnemyController::TurnBackHeading() {
  const float facing = FacingHeading();
  DirectionTimer = 0;
  return Random::Range(facing + 90, facing + 270);
}

// The higher the difficulty, the narrower the fan around 90: 0 to 180 at difficulty 0, 30 to 150
// at 50, 60 to 120 at 100. Within that range the bot is not sent back down the course.
float EnemyController::DifficultyBiasedHeading() {
  const float d = Difficulty() / 100;
  DirectionTimer = 0;
  return Random::Range(Math::Lerp(0, 60, d), Math::Lerp(180, 120, d));
}

float EnemyController::Difficulty() {
  LevelManager* lm = LevelManager::Instance();
  return lm ? lm->DificultyPercentage : 100;
}

// The draw is a whole number from 0 to 99, so difficulty 30 passes on 0 to 29, 0 never passes and
// 100 always does.
bool EnemyController::ChanceRoll() {
  return Difficulty() > static_cast<float>(Random::Range(0, 100));
}

// Height is dropped here. A steering method calls this after its last change to moveDirection, or
// the body would keep following the earlier input.
void EnemyController::PushDirection() {
  if (_VelkController) _VelkController->EnemyInput = Vec2(moveDirection.x, moveDirection.z);
}

// The point on the finish line straight ahead, at the bot's own x and height. Without a line it is
// the bot's own position.
Vec3 EnemyController::EndPoint() const {
  const Vec3 comp = CompPosition();
  Transform* line = BotLanes::FinalLine(_MovementType);
  return Vec3(comp.x, comp.y, line ? line->position().z : comp.z);
}

// ---------------------------------------------------------------- rays

bool EnemyController::CastForward(float length, int layer, RaycastHit* hit) const {
  RaycastHit local;
  return Physics::Raycast(CompPosition(), RootForward(), hit ? *hit : local, length, Mask(layer),
                          QueryTriggerInteraction::Ignore);
}

bool EnemyController::ForwardWallHit(RaycastHit* hit) {
  // The length decides how early a bot turns away. At 1 it comes almost up to the surface first,
  // which lets it run at a door instead of veering off 5 units before it.
  float length = 5;
  switch (LoadedKind(_MovementType)) {
    case M::DoorDash:
    case M::GateCrash:
    case M::DizzyHeights:
    case M::SlimbClimb:
      length = 1;
      break;
    case M::FallMountain:
      length = 10;
      break;
    default:
      break;
  }
  // The floor under a stumbling or fallen bot is no wall ahead: surfaces facing up are passed over, or a bot
  // lying face down would keep turning back.
  RaycastHit local;
  return Physics::Raycast(CompPosition(), RootForward(), hit ? *hit : local, length, Mask(Layers::kGround),
                          QueryTriggerInteraction::Ignore, &IsWallNormal);
}

bool EnemyController::CheckForwardWall() {
  return ForwardWallHit(nullptr);
}

// Looks down from a point 5 ahead of the bot, so false means an edge or a drop of more than 5
// below that point. The forward vector is the body's own, so a leaning bot raises or lowers the
// starting point.
bool EnemyController::CheckForwardGround() {
  const Vec3 origin = CompPosition() + RootForward() * 5.0f;
  RaycastHit hit;
  return Physics::Raycast(origin, Vec3(0, -1, 0), hit, 5, Mask(Layers::kGround),
                          QueryTriggerInteraction::Ignore);
}

// ---------------------------------------------------------------- lifecycle

void EnemyController::Start() {
  _VelkController = GetComponent<VelkController>();
  if (!_VelkController) {
    Logger::Warning("bot steering on " + gameObject()->name() + " has no body to steer");
    return;
  }
  // DoorStart picks a lane only if the body is within 4 of _NextPoint, so the target has to start
  // at the bot itself.
  _NextPoint = transform().position();
  AimAt(static_cast<float>(Random::Range(0, 360)), 100);
  switch (_MovementType) {
    case M::JumpClub:
      _VelkController->_isMovingJumpAllowed = false;  // bot jumps go straight up in this round
      break;
    case M::DoorDash:
      DoorStart();
      break;
    case M::FootBall:
      // The ball is drawn before SetAlignPos, which reads _footballIndex.
      if (FootballPitch* pitch = CurrentPitch()) _footballIndex = Random::Range(0, pitch->BallCount());
      SetAlignPos(false);
      break;
    case M::TicToe:
      GetFirstNextSquareTile();
      break;
    case M::FruitsChute:
    case M::FallMountain:
    case M::HitParade:
    case M::TheWhirlygig:
    case M::SeeSaw:
    case M::DizzyHeights:
    case M::SlimbClimb:
      // Replaces the random heading from above with one at most 45 degrees off the course
      // direction, 90.
      AimAt(static_cast<float>(Random::Range(45, 135)), 100);
      break;
    default:
      break;
  }
  GrabTimer = Random::Range(5.1f, 10.0f);
}

// The steering of each round kind, by MovementType.
const EnemyController::Steering EnemyController::kSteering[kMovementTypeCount] = {
    &EnemyController::SteerHax,       &EnemyController::SteerJumpClub,  &EnemyController::SteerDoorDash,
    &EnemyController::SteerFootBall,  &EnemyController::SteerTicToe,    &EnemyController::SteerBlockParty,
    &EnemyController::SteerFruits,    &EnemyController::SteerObstacles, &EnemyController::SteerWander,
    &EnemyController::SteerRollOut,   &EnemyController::SteerGateCrash, &EnemyController::SteerObstacles,
    &EnemyController::SteerObstacles, &EnemyController::SteerObstacles, &EnemyController::SteerObstacles,
    &EnemyController::SteerObstacles,
};

void EnemyController::Update() {
  if (!RoundRunning() || !_VelkController) return;

  // The timer stays at or below 0 during a grab, so this block is skipped and RefreshGrab is
  // scheduled just once. The grab is held for 2 s, which makes a full cycle 7.1 to 12 s long.
  if (GrabTimer > 0) {
    GrabTimer -= Time::deltaTime();
    if (GrabTimer <= 0) {
      _VelkController->_EnemyGrabTrigger = 1;
      Invoke(&EnemyController::RefreshGrab, 2);
    }
  }

  // The enum value is the index into kSteering, so a new kind needs its entry at the same
  // position. A value outside the table gets neither steering nor a finish test.
  const int kind = static_cast<int>(_MovementType);
  if (kind < 0 || kind >= kMovementTypeCount) return;
  (this->*kSteering[kind])();
  FinishTest();
}

void EnemyController::RefreshGrab() {
  GrabTimer = Random::Range(5.1f, 10.0f);
  if (_VelkController) _VelkController->_EnemyGrabTrigger = 0;
}

// ---------------------------------------------------------------- finish

namespace {
template <class RaceLevel>
Transform* LineOf() {
  return RaceLevel::Instance() ? RaceLevel::Instance()->FinalLine.get() : nullptr;
}
}  // namespace

// Kinds that reach the default have no line to cross, and the null makes FinishTest stop early.
Transform* EnemyController::FinishLineOf(MovementType kind) {
  switch (kind) {
    case M::DoorDash:
    case M::GateCrash:
      return BotLanes::FinalLine(kind);
    case M::TicToe:
      return LineOf<TipToeLevel>();
    case M::FallMountain:
      return LineOf<FallMountain>();
    case M::FruitsChute:
      return LineOf<FruitChute>();
    case M::DizzyHeights:
      return LineOf<DizzyHeights>();
    case M::HitParade:
      return LineOf<HitParadeLevel>();
    case M::TheWhirlygig:
      return LineOf<TheWhirlygigLevel>();
    case M::SeeSaw:
      return LineOf<SeeSawLevel>();
    case M::SlimbClimb:
      return LineOf<SlimbClimbLevel>();
    default:
      return nullptr;
  }
}

void EnemyController::FinishTest() {
  // The tile round tests its finish inside the tile steering, once the bot heads for the end.
  if (_MovementType == M::TicToe) return;
  Transform* line = FinishLineOf(_MovementType);
  if (!line || !_VelkController->COMP) return;
  VelkController& v = *_VelkController;
  // Without the _IsQualified check a bot standing past the line would take a new finishing
  // position every frame.
  if (!(v.COMP->position().z > line->position().z) || v._IsQualified) return;
  if (_MovementType == M::SlimbClimb && v._IsDead) return;
  QualifyBot();
}

void EnemyController::QualifyBot() {
  VelkController* v = _VelkController.get();
  if (!v) return;
  if (LevelManager* lm = LevelManager::Instance()) {
    // The counter goes up before it is copied: if it stands at 3, this bot becomes number 4.
    lm->CurrentPositionNumber += 1;
    if (auto* card = GetComponent<IdCard>(); card && card->_info)
      card->_info->_Position = lm->CurrentPositionNumber;
  }
  // Set before the round is told, so that anything it looks up in QualifiedCountChanged already
  // finds this bot qualified.
  v->_IsQualified = true;
  if (RoundState* round = RoundState::Current()) {
    round->QualifiedCountChanged();
    if (v->COMP) round->SpawnSmoke(v->COMP.get());
  }
  if (SoundManager* s = SoundManager::Instance()) s->PlayFX(v->SoundSource.get(), s->QualifySmoke, 0.6f);
}

// ---------------------------------------------------------------- heading steering

void EnemyController::SteerHax() {
  // Without a tile the last direction stands, which at first is the random one from Start.
  if (HaxPlatform* tile = _NextHaxPlatform.get()) HeadFor(tile->transform().position());
  PushDirection();
}

void EnemyController::SteerJumpClub() {
  // Both rays follow where the body faces, not where it has been told to go. A new heading is
  // therefore drawn each frame until the body has turned away from the wall or edge.
  if (CheckForwardWall() || !CheckForwardGround()) AimAt(TurnBackHeading(), 100);
  PushDirection();
}

// Runs in two phases: from tile to tile until MoveToEnd is called, then towards _NextPoint. The
// finish is tested here because FinishTest leaves this round out. A bot with no tile picks one now
// and heads for it from the next frame.
void EnemyController::SteerTicToe() {
  if (!_MoveToEnd) {
    if (SquareTile* tile = _NextSquareTilePlatform.get())
      HeadFor(tile->transform().position());
    else
      GetFirstNextSquareTile();
  } else if (!_VelkController->_IsQualified) {
    HeadFor(_NextPoint);
    TipToeLevel* level = TipToeLevel::Instance();
    if (level && level->FinalLine && _VelkController->COMP &&
        _VelkController->COMP->position().z > level->FinalLine->position().z)
      QualifyBot();
  }
  PushDirection();
}

// Looks along +z whichever way the body faces, and further with difficulty: 15 units at 50, 30 at
// 100. At 0 the bot does not look at all and simply wanders.
void EnemyController::SteerBlockParty() {
  const float length = Math::Lerp(0, 30, Difficulty() / 100);
  RaycastHit hit;
  if (length > 0 && Physics::Raycast(CompPosition(), Vec3(0, 0, 1), hit, length, Mask(Layers::kPartyBlocks),
                                     QueryTriggerInteraction::Ignore)) {
    // Each child of a block marks a gap in its wall.
    const Transform& block = hit.collider->gameObject()->transform();
    const Vec3 comp = CompPosition();
    const Transform* gap = nullptr;
    if (block.childCount() == 1) {
      gap = block.GetChild(0);
    } else if (block.childCount() == 2) {
      const float d0 = Math::Magnitude(block.GetChild(0)->position() - comp);
      const float d1 = Math::Magnitude(block.GetChild(1)->position() - comp);
      gap = d0 < d1 ? block.GetChild(0) : block.GetChild(1);
    }
    // Only x differs from the bot's own position, so it moves purely sideways until it is in line
    // with the gap. With the bot at x 1 and the gap at x 4 the direction is (1, 0, 0).
    if (gap) moveDirection = Math::Normalized(Vec3(gap->position().x, comp.y, comp.z) - comp);
    PushDirection();
    return;
  }
  SteerWander();
}

void EnemyController::SteerWander() {
  if (CheckForwardWall() || !CheckForwardGround()) {
    AimAt(TurnBackHeading(), 100);
    PushDirection();
    return;
  }
  // Turning back clears the timer, so a jump comes only after more than 2 s without a wall or edge
  // ahead.
  DirectionTimer += Time::deltaTime();
  if (DirectionTimer > 2) {
    _VelkController->_EnemyJumpTrigger = 1;
    DirectionTimer = 0;
  }
  PushDirection();
}

void EnemyController::SteerRollOut() {
  // More than 6 off the middle, the bot heads back across: 0 is +x, 180 is -x. The roll is
  // repeated every frame, so even at difficulty 10 about one frame in ten corrects the course.
  if (ChanceRoll()) {
    const float x = CompPosition().x;
    if (x < -6)
      AimAt(0, 40);
    else if (x > 6)
      AimAt(180, 40);
  }
  // Comes after the centring so that avoiding a wall or an edge wins over it.
  if (CheckForwardWall() || !CheckForwardGround()) AimAt(TurnBackHeading(), 40);
  DirectionTimer += Time::deltaTime();
  PushDirection();
}

void EnemyController::SteerFruits() {
  // A failed roll keeps the old direction, so an easy bot reacts late to what is ahead. Both
  // ranges lie between 0 and 180 and so never send it back down the course.
  if (ChanceRoll()) {
    if (CastForward(30, Layers::kObstacles, nullptr)) {
      AimAt(static_cast<float>(Random::Range(0, 180)), 100);
    } else if (CheckForwardWall() || !CheckForwardGround()) {
      DirectionTimer = 0;
      AimAt(static_cast<float>(Random::Range(10, 170)), 100);
    }
  }
  PushDirection();
}

void EnemyController::SteerObstacles() {
  if (CastForward(30, Layers::kObstacles, nullptr)) {
    AimAt(static_cast<float>(Random::Range(0, 180)), 100);
  } else {
    bool turn = false;
    switch (_MovementType) {
      case M::FallMountain:
        // The mountain turns at walls whatever DaviationTrigger says; in the default case that
        // flag holds the turn back.
        turn = CheckForwardWall();
        break;
      case M::SeeSaw:
        turn = !DaviationTrigger && CheckForwardGround();
        break;
      default:
        turn = !DaviationTrigger && CheckForwardWall();
        break;
    }
    if (turn) AimAt(DifficultyBiasedHeading(), 100);
  }
  // Has to come last, as it overrides any dodge or turn chosen above once the end point is known.
  if (_MoveToEnd) HeadFor(_NextPoint);
  PushDirection();
}

// ---------------------------------------------------------------- door and gate lanes

Vec3 EnemyController::LaneTarget(MovementType kind) const {
  // With 5 lanes, indexes up to 4 get a door or gate and index 5 gets the finish line.
  return DoorLaneIndex < BotLanes::Count(kind) ? BotLanes::NextTarget(kind, DoorLaneIndex) : EndPoint();
}

// Cancelling first means that a wall hit on many frames in a row leaves one pending call, which
// runs the full delay after the last hit. Until then isDoorDashWallHit keeps the steering from
// aiming at _NextPoint again.
void EnemyController::RepickLater(void (EnemyController::*repick)(), float delay) {
  CancelInvoke(repick);
  Invoke(repick, delay);
  isDoorDashWallHit = true;
}

// Heads straight along +z for the delay, so the bot clears the opening before it turns towards the
// next one. With 5 lanes, going from 4 to 5 aims at the finish; going to 6 returns false and
// leaves the old target.
bool EnemyController::PassLane(MovementType kind, void (EnemyController::*repick)(), float delay) {
  DoorLaneIndex += 1;
  if (DoorLaneIndex > BotLanes::Count(kind)) return false;
  _NextPoint = LaneTarget(kind);
  AimAt(90, 100);
  RepickLater(repick, delay);
  return true;
}

void EnemyController::DoorStart() {
  if (Math::Magnitude(CompPosition() - _NextPoint) >= 4) return;
  // The index is raised before it is used, so the bot starts with lane 0 only if the field holds
  // -1 here.
  DoorLaneIndex += 1;
  if (DoorLaneIndex > BotLanes::Count(M::DoorDash)) return;
  _NextPoint = LaneTarget(M::DoorDash);
  HeadFor(_NextPoint);
}

void EnemyController::SteerDoorDash() {
  const int lanes = BotLanes::Count(M::DoorDash);
  // Passing is judged by z alone, wherever the bot is across the lane. The lane must be marked
  // before PassLane raises the index, or the next lane would be marked instead.
  if (_NextPoint.z < CompPosition().z) {
    if (DoorLaneIndex >= 0 && DoorLaneIndex < lanes) BotLanes::MarkOpened(DoorLaneIndex);
    PassLane(M::DoorDash, &EnemyController::GetAnotherDoor, 2);
  }
  RaycastHit hit;
  if (ForwardWallHit(&hit)) {
    if (IsDoorPiece(hit, false)) {
      // A closed half: the bot bounces off it.
      _VelkController->ActivateRagdoll();
      Transform* root = RootPart();
      RigidBody* body =
          !_VelkController->Velk_RBParts.empty() ? _VelkController->Velk_RBParts[0].get() : nullptr;
      // The push runs from the hit point towards the root, away from the surface. It is normalised
      // first, so its strength is 50 at any distance.
      if (root && body)
        body->AddForce(Math::Normalized(root->position() - hit.point) * 50.0f, ForceMode::Impulse);
    }
    AimAt(TurnBackHeading(), 100);
    RepickLater(&EnemyController::GetAnotherDoor, 2);
  } else if (!isDoorDashWallHit && DoorLaneIndex < lanes) {
    HeadFor(_NextPoint);
  }
  PushDirection();
}

void EnemyController::GetAnotherDoor() {
  // Cleared before the early return, so the steering is released even when there is no lane left
  // to choose.
  isDoorDashWallHit = false;
  const int lanes = BotLanes::Count(M::DoorDash);
  if (DoorLaneIndex > lanes || DoorLaneIndex < 0) return;
  if (DoorLaneIndex == lanes) {
    _NextPoint = EndPoint();
  } else {
    Vec3 door;
    // In a lane some bot has already passed, this one goes for a door known to open. If the lane
    // is unopened or lists no such door, the level's own choice is used, and door is not read.
    if (BotLanes::Opened(DoorLaneIndex) && BotLanes::RandomOpenDoor(DoorLaneIndex, door))
      _NextPoint = door;
    else
      _NextPoint = BotLanes::NextTarget(M::DoorDash, DoorLaneIndex);
  }
  HeadFor(_NextPoint);
}

void EnemyController::SteerGateCrash() {
  const int lanes = BotLanes::Count(M::GateCrash);
  if (_NextPoint.z < CompPosition().z) PassLane(M::GateCrash, &EnemyController::GetAnotherGate, 0.5f);
  if (CheckForwardWall()) {
    // Past the last lane a wall is passed by going straight on.
    const float back = TurnBackHeading();
    AimAt(DoorLaneIndex < lanes ? back : 90.0f, 100);
    RepickLater(&EnemyController::GetAnotherGate, 1);
  } else if (!isDoorDashWallHit && DoorLaneIndex < lanes) {
    HeadFor(_NextPoint);
  }
  RaycastHit hit;
  // This ray reaches 5 while the wall test in this level reaches 1, so the bot backs off from a
  // gate piece before touching it. It runs after the lane steering so that its heading, 270 or
  // straight back, wins.
  if (CastForward(5, Layers::kGround, &hit) && IsDoorPiece(hit, true)) {
    AimAt(270, 100);
    CancelInvoke(&EnemyController::GetAnotherGate);
    Invoke(&EnemyController::GetAnotherGate, 1);
  }
  PushDirection();
}

void EnemyController::GetAnotherGate() {
  isDoorDashWallHit = false;
  if (DoorLaneIndex > BotLanes::Count(M::GateCrash) || DoorLaneIndex < 0) return;
  _NextPoint = LaneTarget(M::GateCrash);
  HeadFor(_NextPoint);
}

// ---------------------------------------------------------------- football

void EnemyController::SteerFootBall() {
  // The bot alternates between two runs: to AlignPos, then at the ball's spot. Coming within 3 of
  // the current goal switches to the other.
  HeadFor(IsFootBallAligned ? FootBallPos : AlignPos);
  PushDirection();
  const Vec3 comp = CompPosition();
  if (IsFootBallAligned) {
    if (Math::Magnitude(comp - FootBallPos) < 3) {
      IsFootBallAligned = false;
      SetAlignPos(false);
    }
  } else if (Math::Magnitude(comp - AlignPos) < 3) {
    FootballPitch* pitch = CurrentPitch();
    Transform* ball = pitch && _footballIndex < pitch->BallCount() ? pitch->Ball(_footballIndex) : nullptr;
    if (!ball) return;
    IsFootBallAligned = true;
    // The ball's spot is taken once, so the bot runs to where the ball was even if it rolls on.
    // Using the bot's own height keeps the ball's height out of the distance test.
    FootBallPos = Vec3(ball->position().x, comp.y, ball->position().z);
  }
}

void EnemyController::SetAlignPos(bool isCenterAlign) {
  FootballPitch* pitch = CurrentPitch();
  const int balls = pitch ? pitch->BallCount() : 0;
  Transform* ball = balls > 0 && _footballIndex < balls ? pitch->Ball(_footballIndex) : nullptr;
  Transform* net = pitch ? pitch->GoalNet(IsBlueTeam ? 1 : 0) : nullptr;
  // A ball implies a pitch, so the pitch can be used here without another check. If anything is
  // missing, AlignPos keeps its old value and the warning is logged once per bot.
  Transform* spot = ball ? pitch->BallResetPoint(_footballIndex) : nullptr;
  if (!ball || !net || !spot) {
    if (!pitchMissingLogged_) Logger::Warning("football bot: the pitch has no ball, spot or net to play");
    pitchMissingLogged_ = true;
    return;
  }
  bool attack = false;
  if (!pitch->BallInNet(_footballIndex) && !isCenterAlign) {
    const float d = Difficulty();
    const float r = static_cast<float>(Random::Range(0, 100));
    // Difficulty works in opposite ways for the two sides. At 70 a red bot attacks on 0 to 69, or
    // 70%, and a blue one on 71 to 99, or 29%; at 100 red always attacks and blue never.
    attack = IsBlueTeam ? d < r : d > r;
  }
  if (attack) {
    const Vec3 p = ball->position();
    // A spot 5 behind the ball as seen from the net, so that running on through the ball drives it
    // at the net. With the net at z 50 and the ball at z 20 in line with it, the spot is z 15.
    AlignPos = p + Math::Normalized(p - net->position()) * 5.0f;
  } else {
    const Vec3 r = spot->position();
    const float x = Random::Range(-25.5f, 25.5f);
    const float z = Random::Range(-25.5f, 25.5f);
    // Otherwise the bot waits around the ball's reset spot, scattered by up to 25.5 each way and
    // shifted 3 away from the net it attacks.
    AlignPos = (r + Vec3(x, 0, z)) + Math::Normalized(r - net->position()) * 3.0f;
  }
  AlignPos.y = CompPosition().y;
}

// ---------------------------------------------------------------- what the contacts tell

void EnemyController::SetNextHaxPlatform(HaxPlatform* tile) {
  _NextHaxPlatform = tile;
}

SquareTile* EnemyController::NextSquareTile() const {
  return _NextSquareTilePlatform.get();
}

void EnemyController::SetNextSquareTile(SquareTile* tile) {
  _NextSquareTilePlatform = tile;
}

// Only the tile and obstacle steerings read the flag, and nothing here clears it again.
void EnemyController::MoveToEnd(const Vec3& point) {
  _MoveToEnd = true;
  _NextPoint = point;
}

void EnemyController::PitchEdgeTouched() {
  // Passing true rules out an attack, so the new AlignPos lies around the ball's reset spot.
  if (_MovementType == M::FootBall) SetAlignPos(true);
}

// ---------------------------------------------------------------- tiles

void EnemyController::GetFirstNextSquareTile() {
  TipToeLevel* level = TipToeLevel::Instance();
  if (!level) return;
  const auto& tiles = level->_AllSquareTiles;
  const int n = static_cast<int>(std::min<size_t>(tiles.size(), 10));
  auto usable = [&](int i) { return tiles[i] && !tiles[i]->_IsTriggered; };
  // The two path starts never vanish, so a usable tile is there in a sound level; a broken one must not hang.
  bool any = false;
  for (int i = 0; i < n && !any; ++i) any = usable(i);
  if (!any) {
    Logger::Warning("tile round: no usable start tile among the first ten");
    return;
  }
  // Draws again until a usable tile comes up, which ends because one was found above. Testing i
  // against n first keeps the index inside a list of fewer than ten tiles.
  int i = Random::Range(0, 10);
  while (i >= n || !usable(i)) i = Random::Range(0, 10);
  _NextSquareTilePlatform = tiles[i].get();
}

WOBBLE_REGISTER_COMPONENT(EnemyController, WOBBLE_FIELD(_MovementType), WOBBLE_FIELD(_NextPoint),
                          WOBBLE_FIELD(DoorLaneIndex), WOBBLE_FIELD(IsBlueTeam), WOBBLE_FIELD(_MoveToEnd),
                          WOBBLE_FIELD(IsFootBallAligned), WOBBLE_FIELD(DaviationTrigger))

}  // namespace wobble
