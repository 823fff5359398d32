/*
 * Carries one tile from landing to removal. FootLanded gives a bot its next tile and then asks for
 * the vanish; Vanish lets one request through, marks the tile triggered and queues a sequence that
 * shakes it, removes its colliders, fades it and destroys it. A landing before StartTriggering
 * cannot start that, so the collision callbacks keep a list of touching feet for StartTriggering
 * to replay. Start finds the neighbours, and GetNextPlatform draws from them, reading their
 * triggered flags.
 */
#include "levels/hax_platform.hpp"

#include "characters/feet_contact.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level_manager.hpp"
#include "core/round_state.hpp"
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

namespace {
constexpr float kShakeDepth = 0.2f;
constexpr float kShakeHalf = 0.15f;
constexpr float kFadeSeconds = 1.0f;
}  // namespace

void HaxPlatform::Start() {
  // Discovery appends to NeighbouringHaxes, so a second run would list the same tiles twice and
  // skew the draws.
  if (discovered_) return;
  discovered_ = true;
  DiscoverNeighbours();
}

void HaxPlatform::DiscoverNeighbours() {
  for (HaxPlatform* other : FindNeighbours(kNeighbourReach)) NeighbouringHaxes.emplace_back(other);
}

std::vector<HaxPlatform*> HaxPlatform::FindNeighbours(float shortReach) const {
  const int mask = 1 << Layers::kGround;
  const Transform& t = transform();
  const Transform* parent = t.parent();
  const Quat parentRotation = parent ? parent->rotation() : Math::Identity();
  // The ray starts inside this tile, which rays never report.
  const Vec3 origin = t.position() - Vec3(0, 0.01f, 0);
  std::vector<HaxPlatform*> found;
  for (int a = 60; a <= 360; a += 60) {
    // The tile's up axis as it would lie turned by a about its authored pose; the tile itself is not turned,
    // which would make the physics take it for a moving floor.
    const Vec3 direction = parentRotation * Math::Euler(Vec3(-90, static_cast<float>(a), 90)) * Vec3(0, 1, 0);
    // A short ray finds a neighbour of the regular layout; the unbounded one runs only where it met nothing.
    // The closest hit is the same either way.
    auto hit = Physics::Raycast(origin, direction, shortReach, mask);
    // A caller that passed infinity has already cast the unbounded ray, so it is not repeated.
    if (!hit && shortReach < Physics::kInfinity)
      hit = Physics::Raycast(origin, direction, Physics::kInfinity, mask);
    // Only the closest ground hit counts: if that is not a "Hax" tile, this direction adds
    // nothing, even with a tile behind it.
    if (hit && hit->gameObject && hit->gameObject->CompareTag("Hax"))
      if (auto* other = hit->gameObject->GetComponent<HaxPlatform>()) found.push_back(other);
  }
  return found;
}

void HaxPlatform::FootLanded(VelkController& v, FeetContact&, BotHearing* bot) {
  // Must come before the vanish request, which sets _IsTriggered: the bot gets a next tile only
  // from a landing on an untriggered tile.
  if (bot && !_IsTriggered) bot->SetNextHaxPlatform(GetNextPlatform());
  PatformDisappearTrigger(v.SoundSource.get(), v.balanced ? 0.9f : 2.0f);
}

void HaxPlatform::OnCollisionEnter(const Collision& c) {
  if (SceneObject* other = c.gameObject.get())
    if (auto* foot = other->GetComponent<FeetContact>()) feetOn_.emplace_back(foot);
}

void HaxPlatform::OnCollisionExit(const Collision& c) {
  SceneObject* other = c.gameObject.get();
  auto* foot = other ? other->GetComponent<FeetContact>() : nullptr;
  // Drops entries whose foot no longer exists along with the one that left, so the list does not
  // collect dead references.
  std::erase_if(feetOn_, [foot](const Ref<FeetContact>& f) { return !f || f.get() == foot; });
}

void HaxPlatform::StartTriggering() {
  CanStartTriggering = true;
  if (IsFirstPlatform) PatformDisappearTrigger(0.9f);
  // Iterates over a copy, so a change to feetOn_ during a landing cannot invalidate the loop.
  const std::vector<Ref<FeetContact>> standing = feetOn_;
  for (const auto& foot : standing)
    if (foot && foot->Velk_Player && !foot->Velk_Player->_IsDead)
      FootLanded(*foot->Velk_Player, *foot, BotHearing::Of(*foot->Velk_Player));
}

void HaxPlatform::PatformDisappearTrigger(float startDelay) {
  Vanish(nullptr, startDelay);
}

void HaxPlatform::PatformDisappearTrigger(AudioSource* source, float startDelay) {
  Vanish(source, startDelay);
}

void HaxPlatform::Vanish(AudioSource* source, float startDelay) {
  // _IsTriggered is set below and not cleared here, so later landings neither replay the sound nor
  // queue a second sequence.
  if (!RoundRunning() || _IsTriggered || !CanStartTriggering) return;
  if (SoundManager* s = SoundManager::Instance()) {
    if (source)
      s->PlayFX(source, s->Counter, 1);
    else
      s->PlayFX(s->Counter, 0.6f, false);
  }
  _IsTriggered = true;
  // The tweens run long after this call and the tile may be destroyed meanwhile, so each callback
  // holds a Ref and checks it instead of using this.
  Ref<HaxPlatform> self = this;
  const float y0 = transform().position().y;
  auto getY = [self] { return self ? self->transform().position().y : 0.0f; };
  auto setY = [self](float y) {
    if (!self) return;
    Vec3 p = self->transform().position();
    p.y = y;
    self->transform().SetPosition(p);
  };
  // With startDelay 0.9 the tile is 0.2 down at 1.05 s and back at its height at 1.2 s; then the
  // colliders go, and the fade ends at about 2.2 s.
  Tweens::NewSequence()
      .AppendInterval(startDelay)
      .Append(Tweens::To(getY, setY, y0 - kShakeDepth, kShakeHalf, this))
      .Append(Tweens::To(getY, setY, y0, kShakeHalf, this))
      .AppendCallback([self] {
        if (!self) return;
        for (Collider* c : self->gameObject()->GetComponents<Collider>()) Destroy(c);
        if (!self->_Renderer)
          self->_Renderer = self->gameObject()->GetComponentInChildren<MeshRenderer>(true);
        MeshRenderer* renderer = self->_Renderer.get();
        // Nothing to fade, so the tile goes at once.
        if (!renderer) {
          Destroy(self->gameObject());
          return;
        }
        // Swapped in before the fade asks for OwnMaterial, so that the fade acts on the white
        // look.
        if (self->WhiteMat) renderer->material = self->WhiteMat;
        // Fade this tile's own copy, never the shared look.
        Ref<MeshRenderer> r = renderer;
        Tweens::To([r] { return r ? r->OwnMaterial().alpha() : 0.0f; },
                   [r](float a) {
                     if (r) r->OwnMaterial().SetAlpha(a);
                   },
                   0.0f, kFadeSeconds, renderer)
            .SetEase(Ease::InSine)
            .OnComplete([self] {
              if (self) Destroy(self->gameObject());
            });
      })
      .SetTarget(this);
}

// Difficulty is tested against a single roll r of 0 to 99, kept for the whole call. At 70, rolls 0
// to 69 return the first untriggered tile among ten draws; rolls 70 to 99 reject all ten and
// return the eleventh draw, whatever its state. At 100 the test passes for each roll, at 0 for
// none. The result can be null, when there are no neighbours or the last draw is an empty
// reference.
HaxPlatform* HaxPlatform::GetNextPlatform() {
  if (NeighbouringHaxes.empty()) {
    Logger::Info("hexagon tile \"" + gameObject()->name() + "\" has no neighbours for a bot to walk to");
    return nullptr;
  }
  auto draw = [this] {
    return NeighbouringHaxes[Random::Range(0, static_cast<int>(NeighbouringHaxes.size()))].get();
  };
  const float d = LevelManager::Instance() ? LevelManager::Instance()->DificultyPercentage : 100;
  HaxPlatform* candidate = draw();
  const int r = Random::Range(0, 100);
  for (int i = 0; i < 10; ++i) {
    if (d > r && candidate && !candidate->_IsTriggered) return candidate;
    candidate = draw();
  }
  return candidate;
}

WOBBLE_REGISTER_COMPONENT(HaxPlatform, WOBBLE_FIELD(NeighbouringHaxes), WOBBLE_FIELD(_Renderer),
                          WOBBLE_FIELD(WhiteMat), WOBBLE_FIELD(_IsTriggered),
                          WOBBLE_FIELD(CanStartTriggering), WOBBLE_FIELD(IsFirstPlatform))

}  // namespace wobble
