#include "characters/feet_contact.hpp"

#include <algorithm>

#include "bots/enemy_controller.hpp"
#include "characters/body_impact.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "levels/fall_mountain.hpp"
#include "levels/hax_platform.hpp"
#include "levels/particles_manager.hpp"
#include "levels/seesaw_platform.hpp"
#include "levels/square_tile.hpp"
#include "levels/tip_toe_level.hpp"
#include "levels/tutorial_level.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "round/game_controller.hpp"
#include "round/id_card.hpp"
#include "round/ui_controller.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

using namespace contact;

namespace {

void SetLayerOfTree(SceneObject& o, int layer) {
  o.SetLayer(layer);
  for (const auto& child : o.children()) SetLayerOfTree(*child, layer);
}

// Respawns keep the fall's vertical speed and drop the drift that carried the character off the course.
void KeepOnlyVerticalVelocity(VelkController& v) {
  for (const auto& body : v.Velk_RBParts)
    if (body) body->SetVelocity(Vec3(0, body->velocity().y, 0));
}

EnemyController* BotOf(VelkController& v) {
  return v.useControls ? nullptr : v.GetComponent<EnemyController>();
}

bool IsWater(const SceneObject& o) {
  return o.name() == "water";
}

}  // namespace

// ---------------------------------------------------------------- rules

Vec3 FeetContact::RespawnTarget(const Vec3& startPosition, const std::vector<Vec3>& checkpoints,
                                const Vec3& contact) {
  Vec3 target = startPosition + Vec3(0, 3, 0);
  float best = 1000;
  for (const Vec3& cp : checkpoints) {
    if (cp.z >= contact.z) continue;
    const float d = glm::distance(cp, contact);
    if (d < best) {
      best = d;
      target = cp + Vec3(0, 3, 0);
    }
  }
  return target;
}

float FeetContact::SeeSawTorque(float footX, float platformX) {
  if (footX == platformX) return 0;
  const float full = footX < platformX ? 400.0f : -400.0f;
  return Math::Lerp(0.0f, full, std::abs(footX - platformX) / 15.0f);
}

void FeetContact::HandOutEliminationPositions(LevelManager& lm, PlayerInfo& faller, bool isPlayer) {
  faller._Position = lm.CurrentPositionNumber--;
  if (!isPlayer) return;
  for (const auto& info : lm.AllPlayersInfo)
    if (info && info->_Position == 0) info->_Position = lm.CurrentPositionNumber--;
}

void FeetContact::HandOutRaceDeathPositions(LevelManager& lm) {
  lm.CurrentPositionNumber = static_cast<int>(lm.AllPlayersInfo.size());
  for (const auto& info : lm.AllPlayersInfo)
    if (info && info->_Position == 0) info->_Position = lm.CurrentPositionNumber--;
  if (!lm.AllPlayersInfo.empty() && lm.AllPlayersInfo[0])
    lm.AllPlayersInfo[0]->_Position = Random::Range(5, 20);
}

// ---------------------------------------------------------------- contacts

void FeetContact::OnCollisionEnter(const Collision& c) {
  VelkController* v = Velk_Player.get();
  SceneObject* other = c.gameObject.get();
  if (!v || !other) return;
  const Vec3 p = FirstPoint(c, transform().position());
  const bool ground = OnLayer(other, "Ground");

  if (ground && !v->isJumping && v->inAir) {
    const bool water = IsWater(*other);
    if (!water) {
      Particle(ParticlesManager::kJump, p);
    } else {
      Sound(v, &SoundManager::WaterDrown);
      Heavy(v);
    }
    if (v->IsFalling) {
      v->IsFalling = false;
      if (!water) {
        if (ParticlesManager* pm = ParticlesManager::Instance())
          pm->SpawnFallParticle(v->Head ? &v->Head->transform() : nullptr);
        Sound(v, &SoundManager::SlowHit);
        Heavy(v);
      }
    }
    v->PlayerLanded();
  }
  if (other->CompareTag("Rotator")) {
    Particle(ParticlesManager::kHit, p);
    Sound(v, &SoundManager::FastHit);
    Heavy(v);
  }
  if (OnLayer(other, "PartyBlocks")) {
    Particle(ParticlesManager::kHit, p);
    Sound(v, &SoundManager::SlowHit);
    Heavy(v);
  }
  if (ground) GroundTouched(*v, *other);
  if (other->CompareTag("DeathCollider")) {
    if (GameController::Instance())
      DeathInRound(*v, *other, p);
    else
      DeathInTutorial(*v, *other);
  }
}

void FeetContact::GroundTouched(VelkController& v, SceneObject& other) {
  // A sliding surface pushes until the next touch of any ground without a sliding tag.
  v.IsAditionalReverceMovement = false;
  EnemyController* bot = BotOf(v);
  AudioSource* source = v.SoundSource.get();

  if (other.CompareTag("Hax")) {
    if (auto* hax = other.GetComponent<HaxPlatform>()) {
      if (bot && !hax->_IsTriggered) bot->_NextHaxPlatform = hax->GetNextPlatform();
      hax->PatformDisappearTrigger(source, v.balanced ? 0.9f : 2.0f);
    }
  } else if (other.CompareTag("SquareTile")) {
    if (auto* tile = other.GetComponent<SquareTile>()) {
      if (other.name() != "LastSquareTiles") {
        if (bot && bot->_NextSquareTilePlatform.get() == tile && !tile->_IsTriggered) {
          bot->_NextSquareTilePlatform = tile->GetNextPlatform(lastSqTile.get());
          lastSqTile = tile;
        }
      } else if (bot && !bot->_MoveToEnd) {
        TipToeLevel* level = TipToeLevel::Instance();
        if (level && level->FinalLine && v.COMP) {
          bot->_MoveToEnd = true;
          const Vec3 comp = v.COMP->position();
          bot->_NextPoint = Vec3(comp.x, comp.y, level->FinalLine->position().z);
        } else {
          Logger::Warning("last tile row touched without a tile level finish line");
        }
      }
      tile->PatformDisappearTrigger(source);
    }
  }

  static constexpr struct {
    const char* tag;
    Vec3 push;
  } kSliding[] = {{"SlidingBack", {0, 0, -0.3f}},
                  {"SlidingForward", {0, 0, 0.3f}},
                  {"SlidingLeft", {-0.3f, 0, 0}},
                  {"SlidingRight", {0.3f, 0, 0}}};
  for (const auto& s : kSliding)
    if (other.CompareTag(s.tag)) {
      v.IsAditionalReverceMovement = true;
      v.ReverceForceVector = s.push;
    }

  if (other.CompareTag("StraightToEnd") && bot && !bot->_MoveToEnd) {
    FallMountain* level = FallMountain::Instance();
    if (level && level->FinalLine && v.COMP) {
      bot->_MoveToEnd = true;
      bot->_NextPoint =
          Vec3(other.transform().position().x, v.COMP->position().y, level->FinalLine->position().z);
    } else {
      Logger::Warning("straight-to-end surface touched without a mountain finish line");
    }
  }
}

void FeetContact::Respawn(VelkController& v, const Vec3& target) {
  MoveRoot(v, target);
  v.ActivateRagdoll();
  v.stableTimer = 0;
}

void FeetContact::Die(VelkController& v, SceneObject& collider) {
  v.ActivateRagdoll();
  v._IsDead = true;
  if (IsWater(collider)) {
    SetLayerOfTree(*v.gameObject(), Layers::kDrowned);
    StartCoroutine(WaterTouched(collider.transform().position()));
  }
}

void FeetContact::DeathInRound(VelkController& v, SceneObject& collider, const Vec3& p) {
  GameController* gc = GameController::Instance();
  if (v._IsDead || gc->IsGameComplete || gc->IsGameOver || gc->IsAllreadyWaiting) return;
  Heavy(&v);
  Level* level = gc->_CurrentLevel.get();
  if (level && level->_CanResetPlayers) {
    if (IsWater(collider)) {
      Sound(&v, &SoundManager::WaterDrown);
      Heavy(&v);
    }
    KeepOnlyVerticalVelocity(v);
    std::vector<Vec3> checkpoints;
    for (const auto& cp : level->CheckPoints)
      if (cp) checkpoints.push_back(cp->position());
    Respawn(v, RespawnTarget(v.StartPosition, checkpoints, p));
    if (level->_Type == MovementType::TicToe)
      if (EnemyController* bot = BotOf(v)) bot->GetFirstNextSquareTile();
    return;
  }

  Die(v, collider);
  LevelManager* lm = LevelManager::Instance();
  UIController* ui = UIController::Instance();
  if (!lm) return;
  if (ui && ui->EliminationHolder && ui->EliminationHolder->activeSelf()) {
    IdCard* card = v.GetComponent<IdCard>();
    if (!card || !card->_info) {
      Logger::Warning("a character without a name tag fell: no position to hand out");
      return;
    }
    HandOutEliminationPositions(*lm, *card->_info, v.useControls);
    ui->UpdateEliminatedCountText();
    if (v.useControls) gc->DoGameOver();
  } else if (v.useControls) {
    // A bot that falls in a race only drops out.
    HandOutRaceDeathPositions(*lm);
    gc->DoGameOver();
  }
}

void FeetContact::DeathInTutorial(VelkController& v, SceneObject& collider) {
  if (v._IsDead) return;
  TutorialLevel* tutorial = TutorialLevel::Instance();
  const bool canReset = tutorial && tutorial->_CurrentLevel && tutorial->_CurrentLevel->_CanResetPlayers;
  if (canReset && v.useControls) {
    KeepOnlyVerticalVelocity(v);
    const int step = tutorial->_StepIndex;
    const auto& spawns = tutorial->SpawnPoints;
    Vec3 target = v.StartPosition + Vec3(0, 3, 0);
    if (step != 0) {
      const size_t index = (step == 1 || step == 2) ? 0 : 1;
      if (index < spawns.size() && spawns[index])
        target = spawns[index]->position() + Vec3(0, 3, 0);
      else
        Logger::Warning("tutorial respawn: spawn point " + std::to_string(index) +
                        " is missing; back to the start");
    }
    Respawn(v, target);
    Sound(&v, &SoundManager::SlowHit);
  } else {
    Die(v, collider);
    if (tutorial) tutorial->_TargetDroped += 1;
  }
  Heavy(&v);
}

void FeetContact::OnCollisionStay(const Collision& c) {
  VelkController* v = Velk_Player.get();
  SceneObject* other = c.gameObject.get();
  if (!v || !other || v->_IsDead || !other->CompareTag("SeeSawPlatform")) return;
  auto* platform = other->GetComponent<SeeSawPlatform>();
  if (!platform) return;
  const float fx = transform().position().x;
  const float px = other->transform().position().x;
  if (fx != px) platform->ApplyTorque(SeeSawTorque(fx, px));
}

Routine FeetContact::WaterTouched(Vec3 waterpos) {
  while (transform().position().y > waterpos.y + 1) co_await WaitForNextFrame();
  Particle(ParticlesManager::kWaterHit, transform().position());
  Sound(Velk_Player.get(), &SoundManager::WaterDrown, 0.6f);
  Heavy(Velk_Player.get());
}

WOBBLE_REGISTER_COMPONENT(FeetContact, WOBBLE_FIELD(Velk_Player))

}  // namespace wobble
