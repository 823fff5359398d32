#pragma once
// The timed two-team match: the player and nine bots (blue) against ten bots (red), one or more balls
// kicked by running into them, two nets, and a clock that decides the round when it runs out.
#include <string>
#include <vector>

#include "bots/bot_targets.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class RigidBody;

// One ball (its object is tagged "FootBall").
class FootBall : public Component {
 public:
  bool _IsInNet = false;  // scored, waiting to be put back
  Ref<Transform> BallResetPoint;

  void Start() override;
  void OnCollisionEnter(const Collision& c) override;

  // Scored: back on the spot 3 s later.
  void Goal();
  // Onto the spot, keeping only the vertical speed.
  void ResetBall();

  static constexpr float kResetDelay = 3;

 private:
  Ref<RigidBody> _rb;
};

class FootBallLevel : public Component,
                      public SceneSingleton<FootBallLevel, InstancePolicy::LastWins>,
                      public FootballPitch {
 public:
  std::vector<Ref<FootBall>> _FootBalls;
  // 0: the blue side's net ("BlueGoal"), 1: the red side's ("RedGoal").
  std::vector<Ref<Transform>> _GoalNets;
  float _PlayTime = 180;
  int Team1Goals = 0;  // blue, the player's side
  int Team2Goals = 0;  // red

  void OnEnable() override { ClaimSceneInstance(this); }
  void Start() override;
  void Update() override;

  // A ball went into the blue side's net (blueNet: red scores) or the red side's; it counts once until it
  // is back on its spot, and not at all after full time.
  void BallEnteredNet(FootBall& ball, bool blueNet);
  bool resultConcluded() const { return _resultConcluded; }

  // "mm:ss" of the time left, seconds rounded to the nearest (59.6 s reads 00:60).
  static std::string ClockText(float seconds);

  // What the bots read of the pitch.
  int BallCount() const override { return static_cast<int>(_FootBalls.size()); }
  Transform* Ball(int index) const override;
  bool BallInNet(int index) const override;
  Transform* BallResetPoint(int index) const override;
  Transform* GoalNet(int index) const override;

 private:
  void EndMatch();

  bool _resultConcluded = false;
};

}  // namespace wobble
