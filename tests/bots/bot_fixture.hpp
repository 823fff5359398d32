#pragma once
// The bots' test fixture: a round driven by hand (round controller, roster state and level descriptor,
// none of them started) and bots of one root part that stand still, their controller switched off, their
// centre-of-mass point moved by hand, with an "Enemy" sensor two levels below the bot for the volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "bots/enemy_controller.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/objects.hpp"
#include "platform/store/preference_store.hpp"
#include "round/game_controller.hpp"
#include "round/id_card.hpp"

namespace wobble {

class BotTest : public ::testing::Test {
 protected:
  using M = MovementType;

  void SetUp() override {
    Prefs::UseMemoryOnly();
    Logger::SetEcho(false);
    Logger::ClearCapture();
    Physics::SetGravity(Vec3(0));
    Random::InitState(7);
    SceneObject* round = SceneObject::Create("Round");
    lm = round->AddComponent<LevelManager>();
    lm->SetEnabled(false);  // no country lookup
    gc = round->AddComponent<GameController>();
    gc->SetEnabled(false);  // the round is driven by hand
    level = round->AddComponent<Level>();
    gc->_CurrentLevel = level;
  }
  void TearDown() override {
    Physics::SetGravity(Vec3(0, -9.81f, 0));
    Logger::SetEcho(true);
  }
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) app.Step(dt);
  }

  // A bot standing at `at`, its Root facing `heading` degrees, started in a round of `kind` that is not
  // yet running; the test switches the round on.
  EnemyController* Bot(M kind, const Vec3& at = Vec3(0, 1, 0), float heading = 90) {
    level->_Type = kind;
    SceneObject* o = SceneObject::Create("Bot");
    o->SetActive(false);
    o->SetTag("Enemy");
    o->SetLayer(Layers::kBot);
    o->transform().SetPosition(Vec3(at.x, 0, at.z));
    SceneObject* root = SceneObject::Create("Root", &o->transform());
    root->SetLayer(Layers::kBot);
    root->AddComponent<RigidBody>()->useGravity = false;
    SceneObject* rig = SceneObject::Create("Rig", &o->transform());
    SceneObject* comp = SceneObject::Create("COMP", &rig->transform());
    SceneObject* sensor = SceneObject::Create("Sensor", &rig->transform());
    sensor->SetTag("Enemy");
    sensor->AddComponent<SphereCollider>()->isTrigger = true;
    auto* v = o->AddComponent<VelkController>();
    v->useControls = false;
    v->Root = root;
    v->COMP = &comp->transform();
    o->AddComponent<IdCard>()->_info = std::make_shared<PlayerInfo>();
    auto* bot = o->AddComponent<EnemyController>();
    bot->_MovementType = kind;
    o->SetActive(true);
    v->SetEnabled(false);
    v->Velk_Parts = {root};
    v->Velk_RBParts = {root->GetComponent<RigidBody>()};
    Place(bot, at, heading);
    gc->IsGameStarted = false;
    Frames(1);  // start runs, the steering waits for the round
    gc->IsGameStarted = true;
    gc->AllPlayers.push_back(v);
    return bot;
  }

  static VelkController& Body(EnemyController* bot) { return *bot->_VelkController; }
  // The bot's trigger sensor, an "Enemy" collider two levels below the bot.
  static Collider* Sensor(EnemyController* bot) {
    return bot->transform().Find("Rig/Sensor")->gameObject()->GetComponent<Collider>();
  }
  static void Place(EnemyController* bot, const Vec3& at, float heading) {
    VelkController& v = *bot->GetComponent<VelkController>();
    v.COMP->SetPosition(at);
    v.Root->transform().SetPosition(at);
    // Heading h looks along (cos h, 0, sin h): turn +z onto it.
    const float h = heading * Math::kDeg2Rad;
    v.Root->transform().SetRotation(Math::LookRotation(Vec3(std::cos(h), 0, std::sin(h))));
  }

  static SceneObject* Box(const char* name, const Vec3& at, const Vec3& size, int layer) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(layer);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  static SceneObject* Floor(float length = 200) {
    return Box("Floor", Vec3(0, -0.5f, 0), Vec3(length, 1, length), Layers::kGround);
  }

  App app;
  LevelManager* lm = nullptr;
  GameController* gc = nullptr;
  Level* level = nullptr;
};

}  // namespace wobble
