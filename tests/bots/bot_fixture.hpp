#pragma once
// The bots' test fixture: a round driven by hand (round controller, roster state and level descriptor,
// none of them started) and bots of one root part that stand still, their controller switched off, their
// centre-of-mass point moved by hand, with an "Enemy" sensor two levels below the bot for the volumes.
#include "game_fixture.hpp"

#include "bots/enemy_controller.hpp"
#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "platform/physics/layers.hpp"
#include "platform/scene/objects.hpp"
#include "round/game_controller.hpp"

namespace wobble {

class Collider;

class BotTest : public GameTest {
 protected:
  using M = MovementType;

  BotTest();
  // Gravity off; one object holds the LevelManager, the round controller and the level, all switched off.
  void SetUp() override;

  // A bot standing at `at`, its Root facing `heading` degrees, started in a round of `kind` that is not
  // yet running; the test switches the round on.
  EnemyController* Bot(M kind, const Vec3& at = Vec3(0, 1, 0), float heading = 90);

  static VelkController& Body(EnemyController* bot) { return *bot->_VelkController; }
  // The bot's trigger sensor, an "Enemy" collider two levels below the bot.
  static Collider* Sensor(EnemyController* bot);
  static void Place(EnemyController* bot, const Vec3& at, float heading);

  static SceneObject* Box(const char* name, const Vec3& at, const Vec3& size, int layer);
  static SceneObject* Floor(float length = 200);

  LevelManager* lm = nullptr;
  GameController* gc = nullptr;
  Level* level = nullptr;
};

}  // namespace wobble
