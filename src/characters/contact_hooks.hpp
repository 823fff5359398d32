#pragma once
// What a character's contacts tell the world around them. The body knows only these small interfaces; the
// floors, the courses, the bots and the effect pools implement them, so nothing here includes a level or a
// bot.
#include "platform/math/math.hpp"

namespace wobble {

class Component;
class FeetContact;
class HaxPlatform;
class SquareTile;
class Transform;
class VelkController;

// What a bot must hear from its body's contacts and from the floors it walks on. The bot's steering
// implements it.
class BotHearing {
 public:
  // The steering of a bot's body; null for the player and for a body nobody steers.
  static BotHearing* Of(const VelkController& v);

  virtual void SetNextHaxPlatform(HaxPlatform* tile) = 0;
  virtual SquareTile* NextSquareTile() const = 0;
  virtual void SetNextSquareTile(SquareTile* tile) = 0;
  // Back at a checkpoint of the tile round: pick a first tile again.
  virtual void PickFirstSquareTile() = 0;
  virtual bool MovingToEnd() const = 0;
  // Head straight for point (on the finish line) from now on.
  virtual void MoveToEnd(const Vec3& point) = 0;
  // A kick sent the ball away: line up behind it again.
  virtual void BallKicked() = 0;
  // Touched the pitch's edge: head back to the middle.
  virtual void PitchEdgeTouched() = 0;

 protected:
  ~BotHearing() = default;
};

// A floor that reacts to feet: vanishing tiles, see-saws.
class FootSurface {
 public:
  // A foot of v came down on this floor (on the Ground layer); bot is v's steering when a bot walks.
  virtual void FootLanded(VelkController& v, FeetContact& foot, BotHearing* bot);
  // Each physics step a foot of a live character rests on it, at the foot's world position.
  virtual void FootResting(const Vec3& foot);
  // A floor that moves its riders itself gives them none of its own speed.
  virtual bool CarriesRider(const VelkController& v) const;

 protected:
  ~FootSurface() = default;
};

// The finish line bots run straight for once a surface tagged "StraightToEnd" sends them (the mountain).
class CourseFinish {
 public:
  static CourseFinish* Current();
  virtual Transform* FinishLine() const = 0;

 protected:
  ~CourseFinish() = default;
  static void SetCurrent(Component* owner, CourseFinish* finish);
};

// The tutorial's course, as the body sees it: where a fallen player comes back and what a dropped dummy
// counts. Current() is null outside the tutorial.
class TutorialCourse {
 public:
  static TutorialCourse* Current();
  // Whether the player is put back on the course instead of dying.
  virtual bool ResetsPlayer() const = 0;
  // Where the player comes back, for a player who started at start.
  virtual Vec3 RespawnPoint(const Vec3& start) const = 0;
  virtual void TargetDropped() = 0;

 protected:
  ~TutorialCourse() = default;
  static void SetCurrent(Component* owner, TutorialCourse* course);
};

// A goal a character ran into: after 2 s the character is put back on the pitch here.
class GoalNet {
 public:
  virtual Transform* CharacterResetPoint() const = 0;

 protected:
  ~GoalNet() = default;
};

// The pooled effects of the scene, when it has them.
class ContactEffects {
 public:
  static constexpr int kHit = 1, kJump = 2, kWaterHit = 4;
  static ContactEffects* Current();
  // Index 1 (hit), 2 (landing) or 4 (water) at pos.
  virtual void SpawnParticle(int index, const Vec3& pos) = 0;
  // A fall effect half a unit above parent.
  virtual void SpawnFallParticle(Transform* parent) = 0;

 protected:
  ~ContactEffects() = default;
  static void SetCurrent(Component* owner, ContactEffects* effects);
};

}  // namespace wobble
