/*
 * Draws which doors of each lane open when the level starts, loosens those doors, and later gives
 * bots a point to run at. The drawn indexes are kept per lane, and the bot targets read them, so
 * the draw has to come before the first target request for a bot to be steered to an open door.
 * The player's finish check runs every frame beside this and does not depend on the doors.
 */
#include "levels/door_dash_level.hpp"

#include <algorithm>
#include <string>

#include "core/layers.hpp"
#include "core/level_manager.hpp"
#include "levels/finish_rule.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {

bool LaneChanceRoll() {
  // A difficulty of 70 beats the draws 0 to 69, so it succeeds 70 times in 100; 0 never succeeds
  // and 100 always does. Without a level manager the roll counts as 100.
  const LevelManager* lm = LevelManager::Instance();
  const float difficulty = lm ? lm->DificultyPercentage : 100.0f;
  return difficulty > static_cast<float>(Random::Range(0, 100));
}

Vec3 PastFinishLine(const Transform& finalLine) {
  return finalLine.position() + Vec3(static_cast<float>(Random::Range(-5, 6)), 0, 1);
}

void DoorDashLevel::OnEnable() {
  // Enabling the level again must not run the reset below, which would forget the doors already
  // drawn while they stay loosened in the scene.
  if (enabledOnce_) return;
  enabledOnce_ = true;
  ClaimSceneInstance(this);
  OpenDoorLanes.assign(kMaxLanes, OpenDoors{});
}

void DoorDashLevel::Start() {
  ChooseDoors();
}

void DoorDashLevel::Update() {
  if (FinalLine) RunPlayerFinishRule(*FinalLine);
}

int DoorDashLevel::OpenCount(int authored) {
  return authored >= 2 && authored <= 4 ? authored : 1;
}

std::vector<int> DoorDashLevel::DrawOpenDoors(int doorCount, int authored) {
  std::vector<int> drawn;
  if (doorCount <= 0) return drawn;
  // Capping by the door count keeps the re-draws finite: 4 authored for a lane of 3 doors opens
  // all 3, and an authored 7 counts as 1.
  const int k = std::min(OpenCount(authored), doorCount);
  auto taken = [&drawn](int index) { return std::find(drawn.begin(), drawn.end(), index) != drawn.end(); };
  for (int i = 0; i < k; ++i) {
    int index = Random::Range(0, doorCount);
    // The second door differs from the first once there are two; later ones from all before them once
    // there are three. Since k never exceeds the doors, each re-draw loop ends.
    const bool distinct = i == 0 ? false : i == 1 ? doorCount >= 2 : doorCount > 2;
    while (distinct && taken(index)) index = Random::Range(0, doorCount);
    drawn.push_back(index);
  }
  return drawn;
}

void DoorDashLevel::OpenDoor(Transform& door) {
  // Only the first two children are treated as halves. A half without a rigid body still gets the
  // layer and tag.
  for (size_t piece = 0; piece < 2 && piece < door.childCount(); ++piece) {
    SceneObject* half = door.GetChild(piece)->gameObject();
    if (auto* rb = half->GetComponent<RigidBody>()) rb->isKinematic = false;
    half->SetLayer(Layers::kDefault);
    half->SetTag("CanBeGrabbed");
  }
}

void DoorDashLevel::ChooseDoors() {
  // OpenDoorLanes has kMaxLanes entries and is indexed by lane below, so extra lanes must be cut
  // off first.
  if (static_cast<int>(DoorLanes.size()) > kMaxLanes) {
    Logger::Info("door level " + gameObject()->name() + ": " + std::to_string(DoorLanes.size()) +
                 " lanes, only the first " + std::to_string(kMaxLanes) + " are used");
    DoorLanes.resize(kMaxLanes);
  }
  for (size_t i = 0; i < DoorLanes.size(); ++i) {
    OpenDoorLanes[i] = OpenDoors{};
    Transform* lane = DoorLanes[i].get();
    const int doors = lane ? static_cast<int>(lane->childCount()) : 0;
    if (doors == 0) {
      Logger::Info("door level " + gameObject()->name() + ": lane " + std::to_string(i) + " has no doors");
      continue;
    }
    // A lane without an authored number opens one door.
    const int authored = i < NumberOfOpenDorrsPerLane.size() ? NumberOfOpenDorrsPerLane[i] : 1;
    for (int index : DrawOpenDoors(doors, authored)) {
      OpenDoor(*lane->GetChild(index));
      OpenDoorLanes[i].LanesOpenDoorsIndexes.push_back(index);
    }
  }
}

Vec3 DoorDashLevel::GetNextTargetPoint(int doorLaneIndex) {
  if (doorLaneIndex >= 0 && doorLaneIndex < static_cast<int>(DoorLanes.size())) {
    Transform* lane = DoorLanes[doorLaneIndex].get();
    const int doors = lane ? static_cast<int>(lane->childCount()) : 0;
    // A lane without doors still gives its own position, and an unset lane sends the bot on to the
    // finish.
    if (doors == 0) return lane ? lane->position() : (FinalLine ? PastFinishLine(*FinalLine) : Vec3(0));
    const std::vector<int>& open = OpenDoorLanes[doorLaneIndex].LanesOpenDoorsIndexes;
    int index;
    // A failed roll draws from all doors, so it can still hit an open one. With 2 of 5 doors open
    // and difficulty 50, the bot gets an open door with chance 0.5 + 0.5 x 0.4 = 0.7.
    if (LaneChanceRoll() && !open.empty())
      index = open[Random::Range(0, static_cast<int>(open.size()))];
    else
      index = Random::Range(0, doors);
    return lane->GetChild(index)->position();
  }
  return FinalLine ? PastFinishLine(*FinalLine) : Vec3(0);
}

WOBBLE_REGISTER_COMPONENT(DoorDashLevel, WOBBLE_FIELD(DoorLanes), WOBBLE_FIELD(NumberOfOpenDorrsPerLane),
                          WOBBLE_FIELD(FinalLine))

}  // namespace wobble
