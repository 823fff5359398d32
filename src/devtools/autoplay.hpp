#pragma once
// The autoplayer: a small brain that plays the player's round for demos and headless runs. It only ever
// writes the player's named input axes, exactly as a keyboard would, and never touches the body: it presses
// the instruction screen's play button, then runs toward the finish line (or +z where the level has none),
// steering around walls it sees with a short fan of rays and jumping gaps and low obstacles.
//
// It plays like an average player, not a perfect one: it does not push the stick all the way, it corrects
// its course a few times a second rather than every frame, and in the door round it cannot tell a locked
// door from one that opens, so it tries the door ahead and moves on to the next one when it holds; in the
// tile round it follows the white tiles others have shown and otherwise tries the tile in front. On the
// arenas it plays what it sees: it makes for the nearest gap of the block coming at it, jumps the sweeping
// arm when it is about to reach it, and walks back toward the middle of the turning drums.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class VelkController;

class Autoplay : public Component {
 public:
  Ref<VelkController> Player;   // read only: its COMP, camera and axis names
  float LookAhead = 3.5f;       // how far ahead a wall makes it turn
  float StepAhead = 1.6f;       // where it probes for floor before stepping on
  float FarStepAhead = 4.0f;    // the far side of a gap it would jump
  float FloorDepth = 6.0f;      // floor further down than this counts as a drop
  float StuckSeconds = 1.5f;    // without progress this long it tries the next door, or jumps and turns aside
  bool StandStill = false;      // presses play, then leaves the player standing (to watch the bots alone)
  float Skill = kAverageSkill;  // 0..1: how far it pushes the stick and how quickly it corrects its course

  static constexpr float kAverageSkill = 0.5f;

  // When set, the axes it chooses (vertical, horizontal, jump) go here instead of to the player, and it
  // leaves the play button alone: a test then plays them through the on-screen controls with fingers.
  std::function<void(float, float, float)> Choices;

  // The axes written this frame, as the body will read them.
  float vertical() const { return vertical_; }
  float horizontal() const { return horizontal_; }
  float jump() const { return jump_; }
  // The world direction it chose to run this frame (zero when it stands still).
  Vec3 heading() const { return heading_; }
  bool pressedPlay() const { return pressedPlay_; }
  // How far the stick is pushed (the length of the axes written while it runs), from the skill.
  float stick() const;
  // Seconds between two corrections of its course, from the skill.
  float reactionSeconds() const;
  // The door round: the door it is making for, as lane and door index; -1 when it is not at a door.
  int targetLane() const { return doorLane_; }
  int targetDoor() const { return door_; }

  // Every gameplay scene loaded from now on gets an autoplayer for its player, until detached.
  static void AttachToGameplayScenes(bool standStill = false, float skill = kAverageSkill);
  static void DetachFromGameplayScenes();
  // The finish line of the level copy's level class, or null for levels without one.
  static Transform* FindFinishLine(SceneObject* level);
  // The autoplayer of the current gameplay scene, if any.
  static Autoplay* Current();

  void OnDisable() override;
  void Update() override;

 private:
  struct Probe {
    float freeDistance = 0;  // to the first wall along the ray, LookAhead when none
    bool floorNear = false;  // floor under StepAhead
    bool floorFar = false;   // floor under FarStepAhead
    bool lowBlock = false;   // something at knee height close ahead with room above it
  };

  void PressPlayWhenShown();
  void Run(VelkController& body);
  // Writes the chosen heading to the axes, with the jump press if one is due.
  void Steer(VelkController& body, bool wantJump);
  Probe Look(const Vec3& from, const Vec3& dir) const;
  Vec3 Goal(const Vec3& at);
  // The door round: the way to the door it tries in the next lane, or nothing past the last lane.
  std::optional<Vec3> DoorGoal(const Vec3& at);
  void GiveUpDoor();
  // The tile round: the way to the nearest white tile just ahead, the hidden path as far as it shows.
  std::optional<Vec3> WhiteTileGoal(const Vec3& at) const;
  // The arenas: the way to go (zero to hold still where it is), or nothing where the arena asks nothing.
  std::optional<Vec3> ArenaGoal(const Vec3& at) const;
  std::optional<Vec3> JumpRoundHold(const Vec3& at) const;
  // The jump rounds: the sweeping arm will be at it within its reaction to jumping.
  bool ArmArriving(const Vec3& at);
  void Write(float v, float h, float j);

  float vertical_ = 0, horizontal_ = 0, jump_ = 0;
  Vec3 heading_{0};
  bool pressedPlay_ = false;
  Ref<SceneObject> finishLevel_;  // the level copy the finish line was looked up in
  Ref<Transform> finish_;
  Vec3 wander_{0, 0, 1};  // the way it runs on a level without a finish line
  int sideBias_ = 1;      // which way it turns when both sides are equally open
  float jumpHold_ = 0, jumpRest_ = 0;
  Vec3 progressMark_{0};
  float progressTimer_ = 0;
  float detourTimer_ = 0;
  float planTimer_ = 0;
  int doorLane_ = -1, door_ = -1;
  std::vector<int> triedDoors_;  // in the current lane, the doors that held
  float lastArmAngle_ = 0;       // the sweeping arm's heading last frame, degrees
  bool armSeen_ = false;
  float jumpEarly_ = 0;      // this sweep's timing error: seconds too early (or late, below zero)
  float armSeconds_ = 1e9f;  // until the arm reaches it
};

}  // namespace wobble
