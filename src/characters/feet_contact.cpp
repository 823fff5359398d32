/*
 * Turns what a foot touches into landings, pushes, effects and deaths. OnCollisionEnter works
 * through a new contact in a fixed order: ground support, landing, obstacle hits, the ground's own
 * behaviour, then death colliders, which go to the round if there is one and to the tutorial
 * otherwise. OnCollisionStay repeats the ground support and feeds see-saws. Both death paths end
 * either in Respawn, which leaves the character alive, or in Die, which sets _IsDead on the shared
 * controller so that later death contacts are ignored.
 */
#include "characters/feet_contact.hpp"

#include <algorithm>

#include "characters/body_impact.hpp"
#include "characters/contact_hooks.hpp"
#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "core/round_state.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

using namespace contact;

namespace {

// A layer belongs to a single object, so the whole tree is walked; setting only the top object
// would leave the body parts on their old layer.
void SetLayerOfTree(SceneObject& o, int layer) {
  o.SetLayer(layer);
  for (const auto& child : o.children()) SetLayerOfTree(*child, layer);
}

// Respawns keep the fall's vertical speed and drop the drift that carried the character off the course.
void KeepOnlyVerticalVelocity(VelkController& v) {
  // A part falling at (4, -12, 3) goes on at (0, -12, 0). Empty entries in the list are skipped.
  for (const auto& body : v.Velk_RBParts)
    if (body) body->SetVelocity(Vec3(0, body->velocity().y, 0));
}

// Water is recognised by its exact object name, so renaming such an object turns it into ordinary
// ground or an ordinary death collider here.
bool IsWater(const SceneObject& o) {
  return o.name() == "water";
}

}  // namespace

// ---------------------------------------------------------------- rules

Vec3 FeetContact::RespawnTarget(const Vec3& startPosition, const std::vector<Vec3>& checkpoints,
                                const Vec3& contact) {
  Vec3 target = startPosition + Vec3(0, 3, 0);
  // Also the search limit: a checkpoint 1000 or more units away is never chosen, and the start is
  // used instead.
  float best = 1000;
  for (const Vec3& cp : checkpoints) {
    // With the contact at z 50 and checkpoints at z 20, 40 and 60 on one line, 60 is skipped and
    // 40 wins, being 10 away against 30.
    if (cp.z >= contact.z) continue;
    const float d = glm::distance(cp, contact);
    if (d < best) {
      best = d;
      target = cp + Vec3(0, 3, 0);
    }
  }
  return target;
}

// The sign follows the side: 7.5 units below platformX gives 400 * 7.5 / 15 = 200, and 7.5 above
// it gives -200.
float FeetContact::SeeSawTorque(float footX, float platformX) {
  if (footX == platformX) return 0;
  const float full = footX < platformX ? 400.0f : -400.0f;
  return Math::Lerp(0.0f, full, std::abs(footX - platformX) / 15.0f);
}

// With the counter at 7 the faller gets 7. If that is the player, the others still at 0 get 6, 5
// and so on in roster order; the faller is no longer 0, so the loop passes over it.
void FeetContact::HandOutEliminationPositions(LevelManager& lm, PlayerInfo& faller, bool isPlayer) {
  faller._Position = lm.CurrentPositionNumber--;
  if (!isPlayer) return;
  for (const auto& info : lm.AllPlayersInfo)
    if (info && info->_Position == 0) info->_Position = lm.CurrentPositionNumber--;
}

// With 20 in the roster and places 1 and 2 already taken, the counter restarts at 20 and the other
// 18 get 20 down to 3.
void FeetContact::HandOutRaceDeathPositions(LevelManager& lm) {
  lm.CurrentPositionNumber = static_cast<int>(lm.AllPlayersInfo.size());
  for (const auto& info : lm.AllPlayersInfo)
    if (info && info->_Position == 0) info->_Position = lm.CurrentPositionNumber--;
  // Entry 0 is taken to be the player. The draw comes after the loop and replaces whatever number
  // the loop gave it.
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
  if (ground && c.collider) v->FootOnGround(*c.collider, p);

  // A touch counts as a landing only for a character in the air that is not in its jump, so
  // ordinary steps raise no landing effects.
  if (ground && !v->isJumping && v->inAir) {
    const bool water = IsWater(*other);
    if (!water) {
      Particle(ContactEffects::kJump, p);
    } else {
      Sound(v, &SoundManager::WaterDrown);
      Heavy(v);
    }
    // A long fall ends here on water too, but the hard-landing particle and sound are kept for
    // solid ground.
    if (v->IsFalling) {
      v->IsFalling = false;
      if (!water) {
        if (ContactEffects* effects = ContactEffects::Current())
          effects->SpawnFallParticle(v->Head ? &v->Head->transform() : nullptr);
        Sound(v, &SoundManager::SlowHit);
        Heavy(v);
      }
    }
    v->PlayerLanded();
  }
  if (other->CompareTag("Rotator")) {
    Particle(ContactEffects::kHit, p);
    Sound(v, &SoundManager::FastHit);
    Heavy(v);
  }
  if (OnLayer(other, "PartyBlocks")) {
    Particle(ContactEffects::kHit, p);
    Sound(v, &SoundManager::SlowHit);
    Heavy(v);
  }
  // Runs for each new ground contact, landing or not, since sliding and reacting floors must also
  // work for a character that walks onto them.
  if (ground) GroundTouched(*v, *other);
  if (other->CompareTag("DeathCollider")) {
    if (RoundState* round = RoundState::Current())
      DeathInRound(*round, *v, *other, p);
    else
      DeathInTutorial(*v, *other);
  }
}

void FeetContact::GroundTouched(VelkController& v, SceneObject& other) {
  // A sliding surface pushes until the next touch of any ground without a sliding tag.
  v.IsAditionalReverceMovement = false;
  BotHearing* bot = BotHearing::Of(v);
  if (other.CompareTag("Hax") || other.CompareTag("SquareTile"))
    if (auto* surface = other.GetComponent<FootSurface>()) surface->FootLanded(v, *this, bot);

  static constexpr struct {
    const char* tag;
    Vec3 push;
  } kSliding[] = {{"SlidingBack", {0, 0, -0.3f}},
                  {"SlidingForward", {0, 0, 0.3f}},
                  {"SlidingLeft", {-0.3f, 0, 0}},
                  {"SlidingRight", {0.3f, 0, 0}}};
  // Tags are compared one by one; a surface with none of the four leaves the push switched off by
  // the reset above.
  for (const auto& s : kSliding)
    if (other.CompareTag(s.tag)) {
      v.IsAditionalReverceMovement = true;
      v.ReverceForceVector = s.push;
    }

  // The end point is handed over once: a bot already heading there is left alone.
  if (other.CompareTag("StraightToEnd") && bot && !bot->MovingToEnd()) {
    const CourseFinish* course = CourseFinish::Current();
    const Transform* line = course ? course->FinishLine() : nullptr;
    if (line && v.COMP) {
      // The target keeps the surface's x and the bot's own height and takes only z from the finish
      // line, so the bot runs straight ahead along this surface.
      bot->MoveToEnd(Vec3(other.transform().position().x, v.COMP->position().y, line->position().z));
    } else {
      Logger::Warning("straight-to-end surface touched without a mountain finish line");
    }
  }
}

// Never touches _IsDead, so a respawned character can fall and respawn again.
void FeetContact::Respawn(VelkController& v, const Vec3& target) {
  MoveRoot(v, target);
  v.ActivateRagdoll();
  v.stableTimer = 0;
}

void FeetContact::Die(VelkController& v, SceneObject& collider) {
  v.ActivateRagdoll();
  v._IsDead = true;
  // Drowned parts change layer at once, while the splash waits in a coroutine until this foot has
  // sunk to the water.
  if (IsWater(collider)) {
    SetLayerOfTree(*v.gameObject(), Layers::kDrowned);
    StartCoroutine(WaterTouched(collider.transform().position()));
  }
}

void FeetContact::DeathInRound(RoundState& round, VelkController& v, SceneObject& collider, const Vec3& p) {
  // Several contacts can report the same fall; only the first may hand out a place, and none may
  // once the round has ended.
  if (v._IsDead || round.Ended()) return;
  Heavy(&v);
  Level* level = round.CurrentLevel();
  if (level && level->_CanResetPlayers) {
    if (IsWater(collider)) {
      Sound(&v, &SoundManager::WaterDrown);
      Heavy(&v);
    }
    // Done before the move, so the parts arrive without sideways speed.
    KeepOnlyVerticalVelocity(v);
    std::vector<Vec3> checkpoints;
    for (const auto& cp : level->CheckPoints)
      if (cp) checkpoints.push_back(cp->position());
    Respawn(v, RespawnTarget(v.StartPosition, checkpoints, p));
    if (level->_Type == MovementType::TicToe)
      if (BotHearing* bot = BotHearing::Of(v)) bot->PickFirstSquareTile();
    return;
  }

  // Comes before the level manager and name tag checks, so the character is dead even when no
  // place can be handed out.
  Die(v, collider);
  LevelManager* lm = LevelManager::Instance();
  if (!lm) return;
  if (round.EliminationShown()) {
    IdCard* card = v.GetComponent<IdCard>();
    if (!card || !card->_info) {
      Logger::Warning("a character without a name tag fell: no position to hand out");
      return;
    }
    // Places are settled before the count changes and before DoGameOver, so both run with the
    // roster already filled in.
    HandOutEliminationPositions(*lm, *card->_info, v.useControls);
    round.EliminatedCountChanged();
    if (v.useControls) round.DoGameOver();
  } else if (v.useControls) {
    // A bot that falls in a race only drops out.
    HandOutRaceDeathPositions(*lm);
    round.DoGameOver();
  }
}

void FeetContact::DeathInTutorial(VelkController& v, SceneObject& collider) {
  if (v._IsDead) return;
  TutorialCourse* tutorial = TutorialCourse::Current();
  // Only the player is put back, and only while the course resets it; other characters die and are
  // reported as dropped targets.
  if (tutorial && tutorial->ResetsPlayer() && v.useControls) {
    KeepOnlyVerticalVelocity(v);
    Respawn(v, tutorial->RespawnPoint(v.StartPosition));
    Sound(&v, &SoundManager::SlowHit);
  } else {
    Die(v, collider);
    if (tutorial) tutorial->TargetDropped();
  }
  Heavy(&v);
}

void FeetContact::OnCollisionStay(const Collision& c) {
  VelkController* v = Velk_Player.get();
  SceneObject* other = c.gameObject.get();
  if (!v || !other) return;
  if (other->layer() == Layers::kGround && c.collider)
    v->FootOnGround(*c.collider, FirstPoint(c, transform().position()));
  // The dead no longer weigh on a see-saw, though the ground support above is still reported for
  // them.
  if (v->_IsDead || !other->CompareTag("SeeSawPlatform")) return;
  if (auto* surface = other->GetComponent<FootSurface>()) surface->FootResting(transform().position());
}

// Takes the position by value because the coroutine goes on after its caller has returned. For
// water at y 2 the splash comes once the foot is at y 3 or lower.
Routine FeetContact::WaterTouched(Vec3 waterpos) {
  while (transform().position().y > waterpos.y + 1) co_await WaitForNextFrame();
  Particle(ContactEffects::kWaterHit, transform().position());
  Sound(Velk_Player.get(), &SoundManager::WaterDrown, 0.6f);
  Heavy(Velk_Player.get());
}

WOBBLE_REGISTER_COMPONENT(FeetContact, WOBBLE_FIELD(Velk_Player))

}  // namespace wobble
