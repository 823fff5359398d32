/*
 * Shows short effects from four pools, reusing idle objects before copying a template. Awake
 * prepares the templates and the container, and OnEnable registers the manager for contact effects
 * and reads the graphics quality. Both spawn methods apply the quality rule first and then go
 * through Take, which alone grows the pools.
 */
#include "levels/particles_manager.hpp"

#include "characters/velk_controller.hpp"
#include "core/prefs_keys.hpp"
#include "core/round_state.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/scene/template_loader.hpp"

namespace wobble {
namespace {

// A template already set is kept and an empty key is skipped. A failed load leaves the pointer
// null, which Take accepts.
void LoadIfKeyed(std::shared_ptr<Template>& effect, const std::string& key) {
  if (effect || key.empty()) return;
  effect = Templates::LoadNow(key);
  if (!effect) Logger::Info("particles: no effect template \"" + key + "\", that effect is not shown");
}

}  // namespace

void ParticlesManager::Awake() {
  LoadIfKeyed(_HitParticle, HitParticleKey);
  LoadIfKeyed(_JumpParticle, JumpParticleKey);
  LoadIfKeyed(_FallParticle, FallParticleKey);
  LoadIfKeyed(_WaterHitParticle, WaterHitParticleKey);
  if (!ParticlesContainer)
    ParticlesContainer = &SceneObject::Create("ParticlesContainer", &transform())->transform();
}

void ParticlesManager::OnEnable() {
  ClaimSceneInstance(this);
  // The first manager keeps the role, so a second one in the scene must not replace it as the
  // receiver of contact effects.
  if (Instance() == this) ContactEffects::SetCurrent(this, this);
  // Read on enabling only, so a quality change takes effect the next time this is enabled. Exactly
  // 0.25 counts as low.
  CanSpawnEffects = Pref::GraphicsQualityValue.Get() > 0.25f;
}

void ParticlesManager::SpawnParticle(int index, const Vec3& pos) {
  // On low quality, effects near the player are skipped; distant ones are cheap enough to keep.
  if (!CanSpawnEffects) {
    const RoundState* round = RoundState::Current();
    VelkController* player = round ? round->Player() : nullptr;
    // With no round, player or COMP there is no distance to measure, and the effect is shown even
    // on low quality.
    if (player && player->COMP && glm::distance(pos, player->COMP->position()) < kNearPlayer) return;
  }
  switch (index) {
    case kHit:
      Take(HitParticlesList, _HitParticle, kHitCap, ParticlesContainer.get(), pos);
      break;
    case kJump:
      Take(JumpParticlesList, _JumpParticle, kJumpCap, ParticlesContainer.get(), pos);
      break;
    case kWaterHit:
      Take(WaterHitParticlesList, _WaterHitParticle, kWaterHitCap, ParticlesContainer.get(), pos);
      break;
    default:
      break;
  }
}

void ParticlesManager::SpawnFallParticle(Transform* parent) {
  // On low quality fall effects are dropped altogether, with no distance test.
  if (!CanSpawnEffects || !parent) return;
  if (SceneObject* effect =
          Take(FallParticlesList, _FallParticle, kFallCap, parent, parent->TransformPoint(Vec3(0, 0.5f, 0))))
    effect->transform().SetLocalPosition(Vec3(0, 0.5f, 0));
}

SceneObject* ParticlesManager::Take(std::vector<Ref<SceneObject>>& pool,
                                    const std::shared_ptr<Template>& effect, size_t cap, Transform* parent,
                                    const Vec3& pos) {
  // A fall effect rides on its character and goes when the character goes; its place in the pool frees up.
  std::erase_if(pool, [](const Ref<SceneObject>& o) { return !o; });
  for (auto& o : pool)
    if (!o->activeSelf()) {
      // The parent is set before the world position, since changing parent with false keeps the
      // local values and would move the effect.
      o->transform().SetParent(parent, false);
      o->transform().SetPosition(pos);
      o->SetActive(true);
      return o.get();
    }
  // The test is "greater than", so with a cap of 2 the pool still grows at sizes 0, 1 and 2 and
  // refuses at 3. Without a template only idle effects already in the pool can be shown.
  if (!effect || pool.size() > cap) return nullptr;
  SceneObject* copy = effect->Instantiate(pos, effect->prototype().transform().rotation(), parent);
  if (copy) pool.push_back(copy);
  return copy;
}

WOBBLE_REGISTER_COMPONENT(ParticlesManager, WOBBLE_FIELD(HitParticleKey), WOBBLE_FIELD(JumpParticleKey),
                          WOBBLE_FIELD(FallParticleKey), WOBBLE_FIELD(WaterHitParticleKey),
                          WOBBLE_FIELD(HitParticlesList), WOBBLE_FIELD(JumpParticlesList),
                          WOBBLE_FIELD(FallParticlesList), WOBBLE_FIELD(WaterHitParticlesList),
                          WOBBLE_FIELD(ParticlesContainer))

}  // namespace wobble
