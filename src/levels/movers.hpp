#pragma once
// Small reusable movers of the level templates. Several move by fixed amounts per frame rather than per
// second, as the courses were tuned that way.
#include <vector>

#include "characters/contact_hooks.hpp"
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/tween/tween.hpp"

namespace wobble {

class RigidBody;

// Circles its parent (the intro fly-over camera); with destroyAfterLoop it slows down after destroyTime
// seconds, removes itself and starts the level's countdown path.
class RotateAroundParent : public Component {
 public:
  enum class Direction : int { Right = 0, Up = 1, Forward = 2 };
  float rotationAngleSpeed = 20;
  Direction direction = Direction::Forward;
  bool destroyAfterLoop = false;
  float destroyTime = 2;
  void Start() override;
  void Update() override;
  void DestroyComponent();

 private:
  bool slowingDown_ = false;
};

class RotateOnAxis : public Component {
 public:
  bool xAxis = false, yAxis = false, zAxis = true;
  float speed = 10;
  void Update() override;  // unscaled: keeps turning while the game is paused
};

class RotationOnAxis : public Component {
 public:
  float speed = 10;
  float startSpeed = 0, endSpeed = 0;
  void Start() override;
  void Update() override;
};

class PhysicallyRotation : public Component {
 public:
  float RotateSpeed = 1;
  float MaxRotateSpeed = 1;
  void Start() override;
  void Update() override;

 private:
  Ref<RigidBody> _Rb;
  float startSpeed = 0;
  float time = 0;
};

class PlatformSpin : public Component, public FootSurface {
 public:
  float speed = -3;
  bool CanSpinPlayer = false;
  std::vector<Ref<Transform>> BodyRoots;
  void Update() override;
  // The riders it turns itself (its BodyRoots) take none of its speed from their feet as well.
  bool CarriesRider(const VelkController& v) const override;
};

class SlidingDoor : public Component {
 public:
  float minY = 0, maxY = 0;
  bool isMoveUp = true;
  float moveSpeed = 1;
  void Start() override;
  void Update() override;
  void TerminateStay() { isStayTime = false; }

 private:
  bool isStayTime = false;
};

class SlidingHurdle : public Component {
 public:
  float minX = 0, maxX = 0;
  bool isMoveRight = true;
  float moveSpeed = 1;
  void Start() override;
  void Update() override;
};

class PunchPlatform : public Component {
 public:
  float Zmin = 0, Zmax = 0;
  bool isGoingIn = false;
  float moveSpeed = 0.01f;
  Ref<SceneObject> _Punch;
  void Start() override;
  void Update() override;
};

class HurdlesRotations : public Component {
 public:
  float RotateSpeed = 10;
  bool IsYAxesRotation = false;
  void Update() override;
};

class RollOutRotate : public Component {
 public:
  float RotateSpeed = 1;
  void Update() override;
};

// Turns towards each waypoint's rotation together over duration seconds, again and again.
class SwivoRotation : public Component {
 public:
  std::vector<Ref<Transform>> wayPoints;
  float duration = 60;
  void Update() override;

 private:
  Sequence group_;
};

class LookAt : public Component {
 public:
  Ref<Transform> lookAtTarget;
  float m_Speed = 10;  // not read
  void LateUpdate() override;
};

}  // namespace wobble
