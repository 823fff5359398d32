#pragma once
// The door round: rows (lanes) of doors across the course, of which a few, drawn when the level starts,
// can be pushed open; the rest stay solid. Bots ask it for a door to run at in each lane.
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

// The doors of one lane that open, in the order they were drawn.
struct OpenDoors {
  std::vector<int> LanesOpenDoorsIndexes;
};

// The chance roll of the lane targets: succeeds when the difficulty beats a draw from 0..99.
bool LaneChanceRoll();
// A target a little past the finish line, at a random whole-unit offset across it (-5..5).
Vec3 PastFinishLine(const Transform& finalLine);

class DoorDashLevel : public Component, public SceneSingleton<DoorDashLevel, InstancePolicy::LastWins> {
 public:
  static constexpr int kMaxLanes = 4;

  std::vector<Ref<Transform>> DoorLanes;
  std::vector<int> NumberOfOpenDorrsPerLane;
  Ref<Transform> FinalLine;
  std::vector<OpenDoors> OpenDoorLanes = std::vector<OpenDoors>(kMaxLanes);
  std::vector<bool> LaneOpened = std::vector<bool>(kMaxLanes, false);

  void OnEnable() override;
  void Start() override;
  void Update() override;

  // A door of the lane for a bot to aim at; past the last lane a spot beyond the finish line.
  Vec3 GetNextTargetPoint(int doorLaneIndex);

  // How many doors an authored count opens: 2, 3 or 4 as written, anything else 1.
  static int OpenCount(int authored);
  // Draws the indexes of the doors that open among doorCount, with the re-draw rules of the round; never
  // more than there are doors, nothing from an empty lane.
  static std::vector<int> DrawOpenDoors(int doorCount, int authored);
  // Lets a door's two halves be pushed away: dynamic, off the level-geometry layer, grabbable.
  static void OpenDoor(Transform& door);

 private:
  void ChooseDoors();

  bool enabledOnce_ = false;
};

}  // namespace wobble
