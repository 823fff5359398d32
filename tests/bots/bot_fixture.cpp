/*
 * Builds a round that tests drive by hand and puts bots into it. SetUp makes the one object that
 * holds the level manager, round controller and level; Bot then assembles a bot while it is
 * inactive, activates it, places it and runs one frame with the round stopped. The round is
 * running when Bot returns, so the test's next frame is the first one steered. Whatever level the
 * bot should find must therefore exist before Bot is called.
 */
#include "bots/bot_fixture.hpp"

#include <cmath>
#include <memory>

#include "characters/id_card.hpp"
#include "core/layers.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"

namespace wobble {

// The fixed seed makes random choices repeat from run to run; at 0.02 s a frame, 50 frames make
// one second.
BotTest::BotTest() {
  randomSeed = 7;
  frameSeconds = 0.02f;
}

void BotTest::SetUp() {
  GameTest::SetUp();
  Physics::SetGravity(Vec3(0));
  SceneObject* round = SceneObject::Create("Round");
  lm = round->AddComponent<LevelManager>();
  lm->SetEnabled(false);  // no country lookup
  gc = round->AddComponent<GameController>();
  gc->SetEnabled(false);  // the round is driven by hand
  level = round->AddComponent<Level>();
  gc->_CurrentLevel = level;
}

EnemyController* BotTest::Bot(M kind, const Vec3& at, float heading) {
  level->_Type = kind;
  SceneObject* o = SceneObject::Create("Bot");
  // Kept inactive until tags, parts and links are in place, so that activation meets a complete
  // bot.
  o->SetActive(false);
  o->SetTag("Enemy");
  o->SetLayer(Layers::kBot);
  // The object stays at height 0 while Place lifts the centre of mass to at.y, so a bot at height
  // 5 starts 5 units from its own object.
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

Collider* BotTest::Sensor(EnemyController* bot) {
  return bot->transform().Find("Rig/Sensor")->gameObject()->GetComponent<Collider>();
}

void BotTest::Place(EnemyController* bot, const Vec3& at, float heading) {
  VelkController& v = *bot->GetComponent<VelkController>();
  v.COMP->SetPosition(at);
  v.Root->transform().SetPosition(at);
  // Heading h looks along (cos h, 0, sin h): turn +z onto it.
  const float h = heading * Math::kDeg2Rad;
  // Heading 90 gives (0, 0, 1), facing +z; heading 0 gives (1, 0, 0), facing +x.
  v.Root->transform().SetRotation(Math::LookRotation(Vec3(std::cos(h), 0, std::sin(h))));
}

SceneObject* BotTest::Box(const char* name, const Vec3& at, const Vec3& size, int layer) {
  SceneObject* o = SceneObject::Create(name);
  o->SetLayer(layer);
  o->transform().SetPosition(at);
  o->AddComponent<BoxCollider>()->size = size;
  return o;
}

SceneObject* BotTest::Floor(float length) {
  // Centred at -0.5 and 1 thick, so the top surface lies at y = 0.
  return Box("Floor", Vec3(0, -0.5f, 0), Vec3(length, 1, length), Layers::kGround);
}

}  // namespace wobble
