// "UiDemo": the bench's world with a confetti burst over it and the UI toolkit's sample screen (rich text
// with inline sprites, buttons, a slider, a name field and the touch controls).
#include "devtools/demo_scenes.hpp"
#include "platform/render/particles.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/ui/ui_builder.hpp"

namespace wobble {
namespace {

void Build(Scene&) {
  BuildBenchWorld();
  SceneObject* burst = SceneObject::Create("Confetti");
  burst->SetActive(false);  // configured before it plays on activation
  burst->transform().SetPosition({-6, 2, 4});
  auto* confetti = burst->AddComponent<ParticleSystem>();
  confetti->burstCount = 160;
  confetti->rate = 40;
  confetti->randomColors = true;
  confetti->shape = ParticleShape::kSquare;
  confetti->size = 0.55f;
  confetti->endSize = 0.4f;
  confetti->speed = 7;
  confetti->gravity = 0.6f;
  confetti->lifetime = 2.5f;
  confetti->spread = 50;
  burst->SetActive(true);
  ui::BuildUiShowcase();
}

[[maybe_unused]] const bool kRegistered = [] {
  SceneManager::Register("UiDemo", 51, Build);
  return true;
}();

}  // namespace
}  // namespace wobble
