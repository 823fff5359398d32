/*
 * Answers the bots' questions about the running level by asking the level's Instance afresh on
 * each call, so nothing is held over from one round to the next. Calls that take a kind know
 * DoorDash and GateCrash; other kinds, or a level that is not there, give 0, the origin or null.
 * The passed-lane flags live in the door level itself, so a lane marked by one bot counts as
 * opened for the others too.
 */
#include "bots/bot_targets.hpp"

#include "levels/door_dash_level.hpp"
#include "levels/gate_crash.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/transform.hpp"

namespace wobble {

FootballPitch* CurrentPitch() {
  return FindObjectOfType<FootballPitch>();
}

namespace BotLanes {
namespace {

using M = MovementType;

template <class LevelClass>
int LaneCountOf(const LevelClass* level) {
  return level ? static_cast<int>(level->DoorLanes.size()) : 0;
}

}  // namespace

int Count(MovementType kind) {
  if (kind == M::DoorDash) return LaneCountOf(DoorDashLevel::Instance());
  if (kind == M::GateCrash) return LaneCountOf(GateCrash::Instance());
  return 0;
}

Vec3 NextTarget(MovementType kind, int lane) {
  if (kind == M::DoorDash)
    if (DoorDashLevel* level = DoorDashLevel::Instance()) return level->GetNextTargetPoint(lane);
  if (kind == M::GateCrash)
    if (GateCrash* level = GateCrash::Instance()) return level->GetNextTargetPoint(lane);
  // The origin is also a real place, so a caller compares the lane with Count first.
  return Vec3(0);
}

Transform* FinalLine(MovementType kind) {
  if (kind == M::DoorDash)
    return DoorDashLevel::Instance() ? DoorDashLevel::Instance()->FinalLine.get() : nullptr;
  if (kind == M::GateCrash) return GateCrash::Instance() ? GateCrash::Instance()->FinalLine.get() : nullptr;
  return nullptr;
}

bool Opened(int lane) {
  DoorDashLevel* level = DoorDashLevel::Instance();
  return level && lane >= 0 && lane < static_cast<int>(level->LaneOpened.size()) && level->LaneOpened[lane];
}

void MarkOpened(int lane) {
  DoorDashLevel* level = DoorDashLevel::Instance();
  if (level && lane >= 0 && lane < static_cast<int>(level->LaneOpened.size())) level->LaneOpened[lane] = true;
}

// Position is written only on success. The lane's list holds child indexes: with {1, 4} the draw
// is 0 or 1, giving child 1 or 4.
bool RandomOpenDoor(int lane, Vec3& position) {
  DoorDashLevel* level = DoorDashLevel::Instance();
  if (!level || lane < 0 || lane >= LaneCountOf(level) ||
      lane >= static_cast<int>(level->OpenDoorLanes.size()))
    return false;
  const auto& open = level->OpenDoorLanes[lane].LanesOpenDoorsIndexes;
  Transform* doors = level->DoorLanes[lane].get();
  if (open.empty() || !doors) return false;
  const int index = open[Random::Range(0, static_cast<int>(open.size()))];
  if (index < 0 || index >= static_cast<int>(doors->childCount())) return false;
  position = doors->GetChild(index)->position();
  return true;
}

}  // namespace BotLanes
}  // namespace wobble
