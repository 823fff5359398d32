/*
 * Puts the state that tests share across the process into a known condition, steps the app by
 * frames, and builds the rounds and managers that tests need. LoadLevel goes through the real
 * gameplay scene and polls LoadedRound while a worker brings the template in. The Idle and Started
 * helpers create single components instead, and there the order of filling fields, activating and
 * disabling decides what runs at start. Helpers that return references throw when a load fails,
 * since they have no null to give back.
 */
#include "game_fixture.hpp"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "devtools/autoplay.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/scene/template_loader.hpp"
#include "platform/store/preference_store.hpp"
#include "round/game_controller.hpp"
#include "round/gameplay_scene.hpp"

namespace wobble {

void GameTest::SetUp() {
  Prefs::UseMemoryOnly();
  Logger::SetEcho(false);
  Logger::ClearCapture();
  Input::ClearAxisOverrides();
  // The seed is read here and not at construction, which is why a derived constructor can still
  // change it.
  Random::InitState(randomSeed);
}

// All of this lives outside the fixture object, so it would otherwise carry over into the next
// test.
void GameTest::TearDown() {
  Autoplay::DetachFromGameplayScenes();
  Input::ClearAxisOverrides();
  GameController::DeveloperLevelKey.clear();
  Physics::SetGravity(Vec3(0, -9.81f, 0));
  Logger::SetEcho(true);
}

void GameTest::Frames(int n) {
  Frames(n, frameSeconds);
}

void GameTest::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) app.Step(dt);
}

void GameTest::Seconds(float s) {
  // The cast cuts off, so the added half rounds to the nearest frame: 1.9 s gives 114 frames and
  // 0.01 s gives 1. The step is 1/60 s even when a fixture changes frameSeconds.
  Frames(static_cast<int>(s * 60 + 0.5f), 1 / 60.0f);
}

bool GameTest::StepUntil(const std::function<bool()>& done, int maxFrames) {
  // The condition is tested before each step, so one that already holds costs no frame. The last
  // call after the loop counts what the final step brought about.
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    app.Step(1 / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

GameController* GameTest::LoadedRound() {
  GameController* gc = GameController::Instance();
  // The controller exists before its level does, so the instance alone does not show that the
  // round is loaded.
  return gc && gc->_CurrentLevel ? gc : nullptr;
}

GameController& GameTest::LoadLevel(const std::string& key,
                                    const std::function<void(LevelManager&)>& beforeStart) {
  // The key has to be set before the scene loads, as the round controller asks for its level when
  // it starts.
  PlayLevelDirectly(key);
  SceneManager::LoadScene("_GamePlay");
  // One frame brings the scene in, so that the LevelManager exists for beforeStart.
  app.Step(1 / 60.0f);
  if (beforeStart) {
    LevelManager* lm = LevelManager::Instance();
    if (!lm) throw std::runtime_error("no LevelManager in the gameplay scene");
    beforeStart(*lm);
  }
  // The template loads on a worker: a bounded wait.
  if (!StepUntil([] { return LoadedRound() != nullptr; })) {
    ADD_FAILURE() << key << " did not load";
    throw std::runtime_error(key + " did not load");
  }
  return *LoadedRound();
}

GameController& GameTest::IdleRound(bool started) {
  SceneObject* o = SceneObject::Create("GameController");
  // Kept inactive until the keys are cleared and the component is off, so that activation finds it
  // already disabled.
  o->SetActive(false);
  auto* gc = o->AddComponent<GameController>();
  gc->EnemyPrefabKey.clear();
  gc->SmokeParticleKey.clear();
  gc->SetEnabled(false);  // its own start would ask for a level
  o->SetActive(true);
  gc->IsGameStarted = started;
  return *gc;
}

LevelManager& GameTest::IdleLevelManager(float difficulty, bool tournament) {
  SceneObject* o = SceneObject::Create("LevelManager");
  o->SetActive(false);
  auto* lm = o->AddComponent<LevelManager>();
  // Activated while still enabled and disabled straight after: no frame passes between, so the
  // start does not come.
  o->SetActive(true);
  lm->SetEnabled(false);  // no start, so no country lookup
  lm->DificultyPercentage = difficulty;
  lm->IsTournmentMode = tournament;
  return *lm;
}

LevelManager& GameTest::StartedLevelManager(const std::string& geolocationUrl) {
  SceneObject* o = SceneObject::Create("LevelManager");
  o->SetActive(false);
  auto* lm = o->AddComponent<LevelManager>();
  // Set before activation, so that the lookup uses this URL and not the component's own.
  lm->geolocationUrl = geolocationUrl;
  o->SetActive(true);
  return *lm;
}

namespace {
// Turns a failed load into an exception, so that callers can dereference the result unchecked.
std::shared_ptr<Template> Loaded(const std::string& key) {
  std::shared_ptr<Template> t = Templates::LoadNow(key);
  if (!t) {
    ADD_FAILURE() << "the template " << key << " did not load";
    throw std::runtime_error(key + " did not load");
  }
  return t;
}
}  // namespace

SceneObject& GameTest::FromTemplate(const std::string& key) {
  return *Loaded(key)->Instantiate();
}

SceneObject& GameTest::FromTemplate(const std::string& key, const Vec3& at) {
  return *Loaded(key)->Instantiate(at, Math::Identity());
}

std::vector<VelkController*> GameTest::Bots(GameController& gc) {
  std::vector<VelkController*> bots;
  // Whoever is not steered by the controls is a bot. Emptied roster entries are skipped.
  for (auto& v : gc.AllPlayers)
    if (v && !v->useControls) bots.push_back(v.get());
  return bots;
}

PlayerInfo& GameTest::Info(VelkController* character) {
  // The character must carry an IdCard whose record is already set: neither is checked here.
  return *character->GetComponent<IdCard>()->_info;
}

}  // namespace wobble
