#pragma once
// Bot steering. A bot never moves its body itself: each frame it picks a horizontal direction and writes it
// into the body's EnemyInput, and now and then raises a jump or grab request. How it picks depends on the
// kind of round: free headings that turn away from walls, edges and obstacles (spread narrowing with the
// difficulty), tiles handed over by the feet contact, door and gate lanes, or a ball to charge at.
#include "characters/contact_hooks.hpp"
#include "core/catalogue.hpp"
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class HaxPlatform;
class SquareTile;
class Transform;
class VelkController;
struct RaycastHit;

class EnemyController : public Component, public BotHearing {
 public:
  Ref<VelkController> _VelkController;
  Ref<HaxPlatform> _NextHaxPlatform;
  Ref<SquareTile> _NextSquareTilePlatform;
  Vec3 _NextPoint{0};
  int DoorLaneIndex = -1;
  MovementType _MovementType = MovementType::DoorDash;
  Vec3 moveDirection{0};
  bool IsBlueTeam = true;
  bool IsFootBallAligned = false;
  bool _MoveToEnd = false;
  float DirectionTimer = 0;
  bool DaviationTrigger = false;

  void Start() override;
  void Update() override;

  void RefreshGrab();
  bool CheckForwardWall();
  bool CheckForwardGround();
  // A first tile to walk to among the ten start candidates that still stand and are untriggered.
  void GetFirstNextSquareTile();
  // Football: the next run-up point, behind the ball or (isCenterAlign, or no attack) around its spot.
  void SetAlignPos(bool isCenterAlign);
  void GetAnotherDoor();
  void GetAnotherGate();

  // ---- the shared steering terms
  // atan2 of the Root part's forward, in degrees.
  float FacingHeading() const;
  // Walk toward the ground-level point reach units away along heading degrees.
  void AimAt(float heading, float reach);
  // Uniform in [facing + 90, facing + 270]; restarts DirectionTimer.
  float TurnBackHeading();
  // Uniform in [0.6 D, 180 - 0.6 D]; restarts DirectionTimer.
  float DifficultyBiasedHeading();
  // Succeeds with about D percent: D > an integer drawn from 0..99.
  static bool ChanceRoll();
  static float Difficulty();
  // EnemyInput := (moveDirection.x, moveDirection.z).
  void PushDirection();
  // Seat, position, counter, smoke and sound for a bot that crossed the finish.
  void QualifyBot();
  // The finish line the bot's own finish test uses in this kind of round, or null.
  static Transform* FinishLineOf(MovementType kind);

  // What the body's contacts and the floors tell the bot.
  void SetNextHaxPlatform(HaxPlatform* tile) override;
  SquareTile* NextSquareTile() const override;
  void SetNextSquareTile(SquareTile* tile) override;
  void PickFirstSquareTile() override { GetFirstNextSquareTile(); }
  bool MovingToEnd() const override { return _MoveToEnd; }
  void MoveToEnd(const Vec3& point) override;
  void BallKicked() override { IsFootBallAligned = false; }
  void PitchEdgeTouched() override;

  // Read-only views of the private steering state.
  int footballIndex() const { return _footballIndex; }
  const Vec3& footBallPos() const { return FootBallPos; }
  const Vec3& alignPos() const { return AlignPos; }
  bool doorDashWallHit() const { return isDoorDashWallHit; }
  float grabTimer() const { return GrabTimer; }

 private:
  void SteerHax();
  void SteerJumpClub();
  void SteerDoorDash();
  void SteerFootBall();
  void SteerTicToe();
  void SteerBlockParty();
  void SteerFruits();
  void SteerObstacles();
  void SteerWander();
  void SteerRollOut();
  void SteerGateCrash();
  using Steering = void (EnemyController::*)();
  static const Steering kSteering[kMovementTypeCount];
  void DoorStart();
  void FinishTest();
  // The door and gate lanes: the target in the current lane, or the end past the last one.
  Vec3 LaneTarget(MovementType kind) const;
  // Past the current target: on to the next lane with a fresh pick after delay; false past the end.
  bool PassLane(MovementType kind, void (EnemyController::*repick)(), float delay);
  // Heads off the lane for a while: repick after delay.
  void RepickLater(void (EnemyController::*repick)(), float delay);

  Vec3 CompPosition() const;
  Transform* RootPart() const;
  Vec3 RootForward() const;
  Vec3 EndPoint() const;
  bool ForwardWallHit(RaycastHit* hit);
  bool CastForward(float length, int layer, RaycastHit* hit) const;
  void HeadFor(const Vec3& point);

  int _footballIndex = 0;
  Vec3 FootBallPos{0};
  Vec3 AlignPos{0};
  bool isDoorDashWallHit = false;
  float GrabTimer = 5;
  bool pitchMissingLogged_ = false;
};

}  // namespace wobble
