#pragma once
// What the target-chasing steering reads of its level: the door and gate lanes and the football pitch.
// Each reader sits in one small function, so that a level class is wired in one place.
#include "core/catalogue.hpp"
#include "platform/math/math.hpp"

namespace wobble {

class Transform;

// The football pitch as the bots see it. The football level implements this; the steering finds it among
// the objects of the round.
class FootballPitch {
 public:
  virtual ~FootballPitch() = default;
  virtual int BallCount() const = 0;
  // The ball's object (null once gone), whether it waits in a net, and its spot.
  virtual Transform* Ball(int index) const = 0;
  virtual bool BallInNet(int index) const = 0;
  virtual Transform* BallResetPoint(int index) const = 0;
  // 0: the blue side's net (the red side attacks it), 1: the red side's net (the blue side attacks it).
  virtual Transform* GoalNet(int index) const = 0;
};

FootballPitch* CurrentPitch();

namespace BotLanes {
// Lanes of the door (DoorDash) or gate (GateCrash) level of the round; 0 without one.
int Count(MovementType kind);
// The level's choice of a door or gate in lane 0 <= lane < Count(kind).
Vec3 NextTarget(MovementType kind, int lane);
Transform* FinalLine(MovementType kind);
// Door round: lanes a bot has already passed, and a door drawn from those known to open.
bool Opened(int lane);
void MarkOpened(int lane);
// False when the lane lists no open door.
bool RandomOpenDoor(int lane, Vec3& position);
}  // namespace BotLanes

}  // namespace wobble
