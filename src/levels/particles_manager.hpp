#pragma once
// The pooled effects of a gameplay scene: hits, landings, falls and water splashes. Effects come from small
// pools so a busy round creates no objects; spent effects switch themselves off and go back to their pool.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class Template;

class ParticlesManager : public Component {
 public:
  // Effect templates; loaded from the keys when not set.
  std::shared_ptr<Template> _HitParticle, _JumpParticle, _FallParticle, _WaterHitParticle;
  std::string HitParticleKey, JumpParticleKey, FallParticleKey, WaterHitParticleKey;
  std::vector<Ref<SceneObject>> HitParticlesList, JumpParticlesList, FallParticlesList, WaterHitParticlesList;
  Ref<Transform> ParticlesContainer;
  bool CanSpawnEffects = true;

  static constexpr int kHit = 1, kJump = 2, kWaterHit = 4;

  static ParticlesManager* Instance() { return instance_.get(); }

  void Awake() override;
  void OnEnable() override;

  // Shows the effect of index 1 (hit), 2 (landing) or 4 (water) at pos; other indexes show nothing.
  void SpawnParticle(int index, const Vec3& pos);
  // Attaches a fall effect to parent, half a unit above it.
  void SpawnFallParticle(Transform* parent);

 private:
  // The first idle effect of the pool, or a new copy while the pool holds at most cap effects.
  SceneObject* Take(std::vector<Ref<SceneObject>>& pool, const std::shared_ptr<Template>& effect, size_t cap);

  static inline Ref<ParticlesManager> instance_;
};

}  // namespace wobble
