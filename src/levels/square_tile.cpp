#include "levels/square_tile.hpp"

#include "core/level_manager.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_fields.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/tween/tween.hpp"
#include "round/game_controller.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

void SquareTile::PatformDisappearTrigger(AudioSource* source) {
  GameController* gc = GameController::Instance();
  if (!gc || !gc->IsRoundRunning() || _IsTriggered || !CanStartTriggering) return;
  auto* renderer = GetComponent<MeshRenderer>();
  if (_IsInPath) {
    if (renderer && WhiteMat) renderer->material = WhiteMat;
    return;
  }
  if (SoundManager* s = SoundManager::Instance()) s->PlayFX(source, s->Counter, 1);
  _IsTriggered = true;
  // The collider leaves the world now, so the character drops through in this very step.
  for (Collider* c : gameObject()->GetComponents<Collider>()) {
    c->SetEnabled(false);
    Destroy(c);
  }
  if (!renderer) {
    Destroy(gameObject());
    return;
  }
  if (FadeWhiteMat) renderer->material = FadeWhiteMat;
  Ref<MeshRenderer> r = renderer;
  Ref<SquareTile> self = this;
  Tweens::To([r] { return r ? r->OwnMaterial().alpha() : 0.0f; },
             [r](float a) {
               if (r) r->OwnMaterial().SetAlpha(a);
             },
             0.0f, 0.3f, renderer)
      .SetEase(Ease::OutSine)
      .OnComplete([self] {
        if (self) Destroy(self->gameObject());
      });
}

SquareTile* SquareTile::GetNextPlatform(SquareTile* lastTile) {
  if (NeighbouringTiles.empty()) return nullptr;
  auto draw = [this] {
    return NeighbouringTiles[Random::Range(0, static_cast<int>(NeighbouringTiles.size()))].get();
  };
  const float d = LevelManager::Instance() ? LevelManager::Instance()->DificultyPercentage : 100;
  SquareTile* candidate = draw();
  const bool smart = d > Random::Range(0, 100);
  for (int draws = 0; draws < 10; ++draws) {
    if (candidate) {
      if (lastTile) {
        const bool forward = candidate->transform().position().z >= lastTile->transform().position().z;
        if (candidate != lastTile && forward &&
            (!smart || (!candidate->_IsTriggered && candidate->_IsInPath)))
          return candidate;
      } else if (!smart || (!candidate->_IsTriggered && candidate->_IsInPath)) {
        return candidate;
      }
    }
    candidate = draw();
  }
  return candidate;
}

WOBBLE_REGISTER_COMPONENT(SquareTile, WOBBLE_FIELD(NeighbouringTiles), WOBBLE_FIELD(WhiteMat),
                          WOBBLE_FIELD(FadeWhiteMat), WOBBLE_FIELD(_IsInPath), WOBBLE_FIELD(_IsTriggered),
                          WOBBLE_FIELD(CanStartTriggering))

}  // namespace wobble
