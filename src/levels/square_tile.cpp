/*
 * Decides what happens when a character lands on a tile, and where a bot goes next. Start gathers
 * the neighbours, which GetNextPlatform later draws from. FootLanded first serves the bot and then
 * triggers the tile, which either turns white and stays or loses its colliders and fades.
 * _IsTriggered marks only tiles that have dropped, revealed_ only path tiles.
 */
#include "levels/square_tile.hpp"

#include "characters/feet_contact.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level_manager.hpp"
#include "core/round_state.hpp"
#include "levels/tip_toe_level.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_fields.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/tween/tween.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

void SquareTile::Start() {
  SetNeighbouringTiles();
  CanStartTriggering = true;
  Invoke(&SquareTile::SetNeighbouringTiles, 1.0f);
}

void SquareTile::SetNeighbouringTiles() {
  NeighbouringTiles.clear();
  const int mask = 1 << Layers::kGround;
  const Vec3 origin = transform().position();
  // There is no ray towards -z, so the tile behind is not gathered. A ray that meets something
  // other than a tile adds nothing.
  for (const Vec3& dir : {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0)})
    if (auto hit = Physics::Raycast(origin, dir, Physics::kInfinity, mask))
      if (hit->gameObject && hit->gameObject->CompareTag("SquareTile"))
        if (auto* tile = hit->gameObject->GetComponent<SquareTile>()) NeighbouringTiles.emplace_back(tile);
}

MeshRenderer* SquareTile::renderer() {
  // Looked up on first use and then kept.
  if (!_Renderer) _Renderer = gameObject()->GetComponentInChildren<MeshRenderer>(true);
  return _Renderer.get();
}

void SquareTile::PatformDisappearTrigger(AudioSource* source) {
  // A path tile never becomes triggered, so later landings simply set the white material again. On
  // a fake tile the flag stops a second foot from starting another drop.
  if (!RoundRunning() || _IsTriggered || !CanStartTriggering) return;
  MeshRenderer* look = renderer();
  if (_IsInPath) {
    if (look && WhiteMat) look->material = WhiteMat;
    revealed_ = true;
    return;
  }
  if (SoundManager* s = SoundManager::Instance()) s->PlayFX(source, s->Counter, 1);
  _IsTriggered = true;
  // The collider leaves the world now, so the character drops through in this very step.
  for (Collider* c : gameObject()->GetComponents<Collider>()) {
    c->SetEnabled(false);
    Destroy(c);
  }
  // With no renderer there is nothing to fade, so the tile goes at once.
  if (!look) {
    Destroy(gameObject());
    return;
  }
  if (FadeWhiteMat) look->material = FadeWhiteMat;
  // The fade outlasts this call, so it holds Refs and tests them in case the renderer or tile has
  // gone by then.
  Ref<MeshRenderer> r = look;
  Ref<SquareTile> self = this;
  // The fade works on this tile's own copy of the material, never the shared one.
  Tweens::To([r] { return r ? r->OwnMaterial().alpha() : 0.0f; },
             [r](float a) {
               if (r) r->OwnMaterial().SetAlpha(a);
             },
             0.0f, 0.3f, look)
      .SetEase(Ease::OutSine)
      .OnComplete([self] {
        if (self) Destroy(self->gameObject());
      });
}

void SquareTile::FootLanded(VelkController& v, FeetContact& foot, BotHearing* bot) {
  if (gameObject()->name() != "LastSquareTiles") {
    // Only a landing on the tile the bot was heading for moves it on. The choice uses the tile it
    // came from, so lastSqTile is updated afterwards.
    if (bot && bot->NextSquareTile() == this && !_IsTriggered) {
      bot->SetNextSquareTile(GetNextPlatform(foot.lastSqTile.get()));
      foot.lastSqTile = this;
    }
  } else if (bot && !bot->MovingToEnd()) {
    const TipToeLevel* level = TipToeLevel::Instance();
    if (level && level->FinalLine && v.COMP) {
      const Vec3 comp = v.COMP->position();
      // The bot runs straight ahead: it keeps its own x and y and takes only z from the finish
      // line.
      bot->MoveToEnd(Vec3(comp.x, comp.y, level->FinalLine->position().z));
    } else {
      Logger::Warning("last tile row touched without a tile level finish line");
    }
  }
  // Must come last: a fake tile sets _IsTriggered here, and the bot test above would then fail and
  // give it no next tile.
  PatformDisappearTrigger(v.SoundSource.get());
}

SquareTile* SquareTile::GetNextPlatform(SquareTile* lastTile) {
  if (NeighbouringTiles.empty()) {
    Logger::Info("square tile \"" + gameObject()->name() + "\" has no neighbours for a bot to walk to");
    return nullptr;
  }
  auto draw = [this] {
    return NeighbouringTiles[Random::Range(0, static_cast<int>(NeighbouringTiles.size()))].get();
  };
  const float d = LevelManager::Instance() ? LevelManager::Instance()->DificultyPercentage : 100;
  SquareTile* candidate = draw();
  // Drawn once per call, so the bot stays skilled or not for all the draws below. At difficulty 70
  // the draws 0 to 69 make it skilled; without a manager it is 100.
  const bool smart = d > Random::Range(0, 100);
  for (int draws = 0; draws < 10; ++draws) {
    if (candidate) {
      const bool safe = !candidate->_IsTriggered && candidate->_IsInPath;
      if (lastTile) {
        // Measured from the tile the bot came from, not from this one; equal z passes, so sideways
        // steps are allowed.
        const bool forward = candidate->transform().position().z >= lastTile->transform().position().z;
        if (candidate != lastTile && forward && (!smart || safe)) return candidate;
      } else if (!smart || safe) {
        return candidate;
      }
    }
    candidate = draw();
  }
  // After ten rejected candidates the last draw is returned untested, which bounds the search but
  // means the result may be null or break the rules above.
  return candidate;
}

WOBBLE_REGISTER_COMPONENT(SquareTile, WOBBLE_FIELD(NeighbouringTiles), WOBBLE_FIELD(_Renderer),
                          WOBBLE_FIELD(WhiteMat), WOBBLE_FIELD(FadeWhiteMat), WOBBLE_FIELD(_IsInPath),
                          WOBBLE_FIELD(_IsTriggered), WOBBLE_FIELD(CanStartTriggering))

}  // namespace wobble
