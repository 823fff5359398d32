#pragma once
// The pooled effects of a gameplay scene: hits, landings, falls and water splashes. Effects come from small
// pools so a busy round creates no objects; spent effects switch themselves off and go back to their pool.
#include <memory>
#include <string>
#include <vector>

#include "characters/contact_hooks.hpp"
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class Template;

class ParticlesManager : public Component,
                         public SceneSingleton<ParticlesManager, InstancePolicy::FirstWins>,
                         public ContactEffects {
 public:
  // Effect templates; loaded from the keys when not set.
  std::shared_ptr<Template> _HitParticle, _JumpParticle, _FallParticle, _WaterHitParticle;
  std::string HitParticleKey = "HitParticle", JumpParticleKey = "JumpDust", FallParticleKey = "FallParticle",
              WaterHitParticleKey = "WaterSplash";
  std::vector<Ref<SceneObject>> HitParticlesList, JumpParticlesList, FallParticlesList, WaterHitParticlesList;
  Ref<Transform> ParticlesContainer;  // made under this object when not set
  bool CanSpawnEffects = true;

  // A pool grows only while it holds at most this many effects, so it never holds more than one beyond.
  static constexpr size_t kHitCap = 8, kJumpCap = 4, kWaterHitCap = 2, kFallCap = 2;
  // On low graphics, effects closer than this to the player are skipped.
  static constexpr float kNearPlayer = 10;

  void Awake() override;
  void OnEnable() override;

  // Shows the effect of index 1 (hit), 2 (landing) or 4 (water) at pos; other indexes show nothing.
  void SpawnParticle(int index, const Vec3& pos) override;
  // Attaches a fall effect to parent, half a unit above it.
  void SpawnFallParticle(Transform* parent) override;

 private:
  // The first idle effect of the pool, or a new copy while the pool holds at most cap effects, under parent
  // at the world position pos. It is placed before it wakes, so that its burst starts where it is shown.
  SceneObject* Take(std::vector<Ref<SceneObject>>& pool, const std::shared_ptr<Template>& effect, size_t cap,
                    Transform* parent, const Vec3& pos);
};

}  // namespace wobble
