/*
 * Each component here turns or shifts its own transform from a per-frame callback, and none of
 * them calls another. The Start methods put a mover at one end of its travel or work out its
 * speeds, so Update can rely on them. RotateAroundParent is the one that reports back, telling the
 * current level when its slowing has finished. The round check differs between movers: some stop
 * outside a running round, others turn regardless. Speeds multiplied by a delta time are per
 * second; the rest are per frame and follow the frame rate.
 */
#include "levels/movers.hpp"

#include "characters/velk_controller.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "core/round_state.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {

namespace {
// Forward leaves the switch and shares the last return with any value outside the enum, so a bad
// number still gives a unit axis.
Vec3 AxisOf(RotateAroundParent::Direction d) {
  switch (d) {
    case RotateAroundParent::Direction::Right:
      return {1, 0, 0};
    case RotateAroundParent::Direction::Up:
      return {0, 1, 0};
    case RotateAroundParent::Direction::Forward:
      break;
  }
  return {0, 0, 1};
}

// Turns the object about one of its own axes.
void RotateLocal(Transform& t, const Vec3& axis, float degrees) {
  // The turn is multiplied on the right, which makes the axis the object's own; on the left it
  // would be an axis of the parent.
  t.SetLocalRotation(t.localRotation() * Math::AngleAxis(degrees, axis));
}
}  // namespace

// ---------------------------------------------------------------- RotateAroundParent

void RotateAroundParent::Start() {
  if (destroyAfterLoop) Invoke(&RotateAroundParent::DestroyComponent, destroyTime);
}

// Destroys nothing yet: it only switches Update to slowing, and Update removes the component once
// the speed falls below zero.
void RotateAroundParent::DestroyComponent() {
  slowingDown_ = true;
}

void RotateAroundParent::Update() {
  if (slowingDown_) {
    // Loses 0.1 per second while still turning, so a speed of 0.2 takes about two seconds to run
    // out. A speed that is already negative ends on the first slowing frame.
    rotationAngleSpeed -= 0.1f * Time::deltaTime();
    if (rotationAngleSpeed < 0) {
      slowingDown_ = false;
      Destroy(this);
      if (RoundState* round = RoundState::Current())
        if (Level* level = round->CurrentLevel()) level->CamMovementComplete();
      return;
    }
  }
  // Without a parent the object circles the world origin. The angle is not scaled by time, so
  // rotationAngleSpeed is degrees per frame here.
  const Vec3 pivot = transform().parent() ? transform().parent()->position() : Vec3(0);
  transform().RotateAround(pivot, AxisOf(direction), rotationAngleSpeed);
}

// ---------------------------------------------------------------- axis rotations

void RotateOnAxis::Update() {
  // The first flag set wins, x before y before z. As zAxis starts true, setting xAxis or yAxis is
  // enough to override it.
  const Vec3 axis = xAxis ? Vec3(1, 0, 0) : yAxis ? Vec3(0, 1, 0) : zAxis ? Vec3(0, 0, 1) : Vec3(0);
  if (axis == Vec3(0)) return;
  RotateLocal(transform(), axis, speed * Time::unscaledDeltaTime());
}

void RotationOnAxis::Start() {
  startSpeed = speed;
  endSpeed = 2 * speed;
}

void RotationOnAxis::Update() {
  // The step is taken from the starting speed: from 10 the limit is 20, the first frame gives
  // 10010, and nothing is added after that.
  if (speed <= endSpeed) speed += 1000 * startSpeed;
  RotateLocal(transform(), {0, 0, 1}, speed * Time::deltaTime());
}

void PhysicallyRotation::Start() {
  _Rb = GetComponent<RigidBody>();
  startSpeed = RotateSpeed;
  const LevelManager* lm = LevelManager::Instance();
  const float d = lm ? lm->DificultyPercentage : 100.0f;
  // MaxRotateSpeed comes in as a multiplier and leaves as a speed. With RotateSpeed 1, multiplier
  // 4 and difficulty 50 the factor is 3, so the top speed is 3; at difficulty 0 the factor is 2
  // whatever was set.
  MaxRotateSpeed = RotateSpeed * Math::Lerp(2.0f, MaxRotateSpeed, d / 100.0f);
}

void PhysicallyRotation::Update() {
  if (!_Rb || !RoundStartedAndNotOver()) return;
  if (time < 30) time += Time::deltaTime();
  // The clock stops just past 30 while the divisor is 60, so the blend ends near one half: from 1
  // towards 3 the speed settles at about 2 degrees per frame.
  RotateSpeed = Math::Lerp(startSpeed, MaxRotateSpeed, time / 60.0f);
  RotateLocal(transform(), {0, 0, 1}, RotateSpeed);
}

void PlatformSpin::Update() {
  RotateLocal(transform(), {0, 0, 1}, speed);
  const Vec3 centre = transform().position();
  const Vec3 axis = transform().forward();
  // Bodies are turned about the platform's centre by the same angle as the platform, so they keep
  // their place on it. One that is 3.5 or more above the centre is left alone.
  for (auto& body : BodyRoots)
    if (body && body->position().y < centre.y + 3.5f) body->RotateAround(centre, axis, speed);
}

// A rider may be listed by its own transform or by its Root's, so both are compared. Height is not
// considered here.
bool PlatformSpin::CarriesRider(const VelkController& v) const {
  for (const auto& body : BodyRoots)
    if (body && (body.get() == &v.transform() || (v.Root && body.get() == &v.Root->transform()))) return true;
  return false;
}

// ---------------------------------------------------------------- back and forth

void SlidingDoor::Start() {
  Vec3 p = transform().localPosition();
  p.y = isMoveUp ? minY : maxY;
  transform().SetLocalPosition(p);
}

void SlidingDoor::Update() {
  // The half-second rest is timed by Invoke, so it runs out even if the round stops meanwhile.
  if (!RoundRunning() || isStayTime) return;
  Vec3 p = transform().localPosition();
  if (isMoveUp && p.y < maxY) {
    p.y += moveSpeed * Time::deltaTime();
    // Clamping to the end keeps a long frame from overshooting: with maxY 3, a step to 3.02 is set
    // back to 3. The direction flips before the rest, so the door leaves the other way afterwards.
    if (p.y >= maxY) {
      p.y = maxY;
      isStayTime = true;
      isMoveUp = false;
      Invoke(&SlidingDoor::TerminateStay, 0.5f);
    }
  } else if (!isMoveUp && p.y > minY) {
    p.y -= moveSpeed * Time::deltaTime();
    if (p.y <= minY) {
      p.y = minY;
      isStayTime = true;
      isMoveUp = true;
      Invoke(&SlidingDoor::TerminateStay, 0.5f);
    }
  }
  transform().SetLocalPosition(p);
}

void SlidingHurdle::Start() {
  Vec3 p = transform().localPosition();
  // The flag reads by what Update does with it: while isMoveRight is true x falls towards minX, so
  // the hurdle starts at maxX.
  p.x = isMoveRight ? maxX : minX;
  transform().SetLocalPosition(p);
}

void SlidingHurdle::Update() {
  if (!RoundRunning()) return;
  Vec3 p = transform().localPosition();
  if (!isMoveRight && p.x < maxX) {
    p.x += moveSpeed * Time::deltaTime();
    if (p.x >= maxX) {
      p.x = maxX;
      isMoveRight = true;
    }
  } else if (isMoveRight && p.x > minX) {
    p.x -= moveSpeed * Time::deltaTime();
    if (p.x <= minX) {
      p.x = minX;
      isMoveRight = false;
    }
  }
  transform().SetLocalPosition(p);
}

void PunchPlatform::Start() {
  Vec3 p = transform().localPosition();
  p.z = isGoingIn ? Zmax : Zmin;
  transform().SetLocalPosition(p);
}

// Runs whether or not a round is on, by moveSpeed per frame: a travel of 0.5 at 0.01 takes about
// 50 frames.
void PunchPlatform::Update() {
  Vec3 p = transform().localPosition();
  if (isGoingIn) {
    p.z -= moveSpeed;
    if (p.z < Zmin) {
      isGoingIn = false;
      p.z = Zmin;
      // The punch object is on from the turn at Zmin until the turn at Zmax. Before the first turn
      // it keeps the state it was given.
      if (_Punch) _Punch->SetActive(true);
    }
  } else {
    p.z += moveSpeed;
    if (p.z > Zmax) {
      isGoingIn = true;
      p.z = Zmax;
      if (_Punch) _Punch->SetActive(false);
    }
  }
  transform().SetLocalPosition(p);
}

// ---------------------------------------------------------------- other turns

void HurdlesRotations::Update() {
  const float step = RotateSpeed * Time::deltaTime();
  transform().SetLocalEulerAngles(transform().localEulerAngles() +
                                  (IsYAxesRotation ? Vec3(0, step, 0) : Vec3(0, 0, step)));
}

void RollOutRotate::Update() {
  if (!RoundStartedAndNotOver()) return;
  RotateLocal(transform(), {0, 1, 0}, RotateSpeed);
}

void SwivoRotation::Update() {
  // A new sequence is built only when the last one has ended; without this test one would be added
  // every frame.
  if (wayPoints.empty() || group_.IsActive()) return;
  group_ = Tweens::NewSequence();
  for (auto& w : wayPoints)
    if (w) group_.Join(DORotate(&transform(), w->eulerAngles(), duration));
  group_.SetTarget(gameObject());
}

void LookAt::LateUpdate() {
  // Done in the late update so that a target moved during Update is faced where it now stands.
  if (lookAtTarget) transform().LookAt(lookAtTarget->position());
}

// State the components work out themselves, such as startSpeed, endSpeed and slowingDown_, is not
// listed as a field.
WOBBLE_REGISTER_COMPONENT(RotateAroundParent, WOBBLE_FIELD(rotationAngleSpeed), WOBBLE_FIELD(direction),
                          WOBBLE_FIELD(destroyAfterLoop), WOBBLE_FIELD(destroyTime))
WOBBLE_REGISTER_COMPONENT(RotateOnAxis, WOBBLE_FIELD(xAxis), WOBBLE_FIELD(yAxis), WOBBLE_FIELD(zAxis),
                          WOBBLE_FIELD(speed))
WOBBLE_REGISTER_COMPONENT(RotationOnAxis, WOBBLE_FIELD(speed))
WOBBLE_REGISTER_COMPONENT(PhysicallyRotation, WOBBLE_FIELD(RotateSpeed), WOBBLE_FIELD(MaxRotateSpeed))
WOBBLE_REGISTER_COMPONENT(PlatformSpin, WOBBLE_FIELD(speed), WOBBLE_FIELD(CanSpinPlayer),
                          WOBBLE_FIELD(BodyRoots))
WOBBLE_REGISTER_COMPONENT(SlidingDoor, WOBBLE_FIELD(minY), WOBBLE_FIELD(maxY), WOBBLE_FIELD(isMoveUp),
                          WOBBLE_FIELD(moveSpeed))
WOBBLE_REGISTER_COMPONENT(SlidingHurdle, WOBBLE_FIELD(minX), WOBBLE_FIELD(maxX), WOBBLE_FIELD(isMoveRight),
                          WOBBLE_FIELD(moveSpeed))
WOBBLE_REGISTER_COMPONENT(PunchPlatform, WOBBLE_FIELD(Zmin), WOBBLE_FIELD(Zmax), WOBBLE_FIELD(isGoingIn),
                          WOBBLE_FIELD(moveSpeed), WOBBLE_FIELD(_Punch))
WOBBLE_REGISTER_COMPONENT(HurdlesRotations, WOBBLE_FIELD(RotateSpeed), WOBBLE_FIELD(IsYAxesRotation))
WOBBLE_REGISTER_COMPONENT(RollOutRotate, WOBBLE_FIELD(RotateSpeed))
WOBBLE_REGISTER_COMPONENT(SwivoRotation, WOBBLE_FIELD(wayPoints), WOBBLE_FIELD(duration))
WOBBLE_REGISTER_COMPONENT(LookAt, WOBBLE_FIELD(lookAtTarget), WOBBLE_FIELD(m_Speed))

}  // namespace wobble
