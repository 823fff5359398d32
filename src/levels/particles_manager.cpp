#include "levels/particles_manager.hpp"

#include "characters/velk_controller.hpp"
#include "core/prefs_keys.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/scene/template_loader.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

void LoadIfKeyed(std::shared_ptr<Template>& effect, const std::string& key) {
  if (!effect && !key.empty()) effect = Templates::LoadNow(key);
}

}  // namespace

void ParticlesManager::Awake() {
  LoadIfKeyed(_HitParticle, HitParticleKey);
  LoadIfKeyed(_JumpParticle, JumpParticleKey);
  LoadIfKeyed(_FallParticle, FallParticleKey);
  LoadIfKeyed(_WaterHitParticle, WaterHitParticleKey);
}

void ParticlesManager::OnEnable() {
  if (!instance_) instance_ = this;
  CanSpawnEffects = Pref::GraphicsQualityValue.Get() > 0.25f;
}

void ParticlesManager::SpawnParticle(int index, const Vec3& pos) {
  // On low quality, effects near the player are skipped; distant ones are cheap enough to keep.
  if (!CanSpawnEffects) {
    GameController* gc = GameController::Instance();
    VelkController* player = gc ? gc->_Player.get() : nullptr;
    if (player && player->COMP && glm::distance(pos, player->COMP->position()) < 10) return;
  }
  SceneObject* effect = nullptr;
  switch (index) {
    case kHit:
      effect = Take(HitParticlesList, _HitParticle, 8);
      break;
    case kJump:
      effect = Take(JumpParticlesList, _JumpParticle, 4);
      break;
    case kWaterHit:
      effect = Take(WaterHitParticlesList, _WaterHitParticle, 2);
      break;
    default:
      return;
  }
  if (effect) effect->transform().SetPosition(pos);
}

void ParticlesManager::SpawnFallParticle(Transform* parent) {
  if (!CanSpawnEffects || !parent) return;
  SceneObject* effect = Take(FallParticlesList, _FallParticle, 2);
  if (!effect) return;
  effect->transform().SetParent(parent, false);
  effect->transform().SetLocalPosition(Vec3(0, 0.5f, 0));
}

SceneObject* ParticlesManager::Take(std::vector<Ref<SceneObject>>& pool,
                                    const std::shared_ptr<Template>& effect, size_t cap) {
  for (auto& o : pool)
    if (o && !o->activeSelf()) {
      o->SetActive(true);
      return o.get();
    }
  if (!effect || pool.size() > cap) return nullptr;
  SceneObject* copy = effect->Instantiate(ParticlesContainer.get());
  if (copy) pool.push_back(copy);
  return copy;
}

WOBBLE_REGISTER_COMPONENT(ParticlesManager, WOBBLE_FIELD(HitParticleKey), WOBBLE_FIELD(JumpParticleKey),
                          WOBBLE_FIELD(FallParticleKey), WOBBLE_FIELD(WaterHitParticleKey),
                          WOBBLE_FIELD(HitParticlesList), WOBBLE_FIELD(JumpParticlesList),
                          WOBBLE_FIELD(FallParticlesList), WOBBLE_FIELD(WaterHitParticlesList),
                          WOBBLE_FIELD(ParticlesContainer))

}  // namespace wobble
