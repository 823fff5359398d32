#pragma once
// A foot: landing, sliding surfaces, floors that react (hexagons, square tiles, see-saws), the hand-over of
// a bot's next tile or end point, and death colliders: respawn at a checkpoint, or death and the positions
// it hands out.
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class LevelManager;
class RoundState;
class SquareTile;
class VelkController;
struct Collision;
struct PlayerInfo;

class FeetContact : public Component {
 public:
  Ref<VelkController> Velk_Player;
  Ref<SquareTile> lastSqTile;  // the last tile this foot handed to a bot's path

  // ---- rules, public for the tests
  // Where a fallen character comes back: 3 above the nearest checkpoint strictly behind the contact point
  // (z below it), the first of equally near ones, or 3 above the start when none is behind.
  static Vec3 RespawnTarget(const Vec3& startPosition, const std::vector<Vec3>& checkpoints,
                            const Vec3& contact);
  // The torque a foot at footX adds to a see-saw centred at platformX: 400 at 15 units out, tipping
  // towards the foot's side.
  static float SeeSawTorque(float footX, float platformX);
  // An elimination fall: the faller takes the current position number, which then drops; when the faller
  // is the player, the unplaced rest of the roster is placed the same way.
  static void HandOutEliminationPositions(LevelManager& lm, PlayerInfo& faller, bool isPlayer);
  // The player falling in a race: the unplaced roster is placed from the roster size downwards, then the
  // player's own place is drawn from 5..19.
  static void HandOutRaceDeathPositions(LevelManager& lm);

  void OnCollisionEnter(const Collision& c) override;
  void OnCollisionStay(const Collision& c) override;
  Routine WaterTouched(Vec3 waterpos);

 private:
  void GroundTouched(VelkController& v, SceneObject& other);
  void DeathInRound(RoundState& round, VelkController& v, SceneObject& collider, const Vec3& p);
  void DeathInTutorial(VelkController& v, SceneObject& collider);
  void Respawn(VelkController& v, const Vec3& target);
  void Die(VelkController& v, SceneObject& collider);
};

}  // namespace wobble
