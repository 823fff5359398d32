/*
 * Throws copies of a template outward from one rectangle and then draws them into another, each
 * copy destroyed as it lands with a sound and a short vibration. A copy travels on its own chain
 * of two tween callbacks ending in Arrive, while a single timer ends the burst as a whole. The
 * timer does not ask whether the copies have landed; it relies on the tween durations fitting
 * inside it.
 */
#include "results/coins_collection_animation.hpp"

#include <cmath>

#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "services/haptics_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {
namespace {
ComponentSlot<CoinLabels>& Labels() {
  static ComponentSlot<CoinLabels> slot;
  return slot;
}
}  // namespace

void CoinLabels::Register(Component* owner, CoinLabels* labels) {
  Labels().Set(owner, labels);
}
CoinLabels* CoinLabels::Current() {
  return Labels().get();
}

void CoinsCollectionAnimation::OnEnable() {
  AnimateObjects();
}

void CoinsCollectionAnimation::AnimateObjects() {
  if (HapticsManager* h = HapticsManager::instance()) h->DoHaptics_Medium();
  if (!StartRect || !EndRect || !Coin) return;
  const Vec3 start = StartRect->transform().position();
  Coin->transform().SetPosition(start);
  Transform* parent = EndRect->transform().parent();
  // The burst's radius is in reference units of the canvas, so it looks the same at any screen size.
  const ui::Canvas* canvas = EndRect->canvas();
  const float unit = canvas ? canvas->scaleFactor() : 1.0f;
  for (int i = 0; i < CashToBeSpawned; ++i) {
    SceneObject* copy = Instantiate(*Coin, parent);
    Coins.emplace_back(copy);
    copy->transform().SetPosition(start);
    copy->transform().SetLocalScale(StartRect->transform().localScale());
    copy->SetActive(true);
    const float angle = static_cast<float>(Random::Range(0, 360)) * Math::kDeg2Rad;
    // A draw of 150 with a canvas scale of 2 puts the turning point 300 units from the start.
    const float radius = static_cast<float>(Random::Range(100, 200)) * unit;
    const Vec3 out = start + Vec3(std::cos(angle), std::sin(angle), 0) * radius;
    Ref<SceneObject> ref = copy;
    // The tweens can outlast the copy or this component, so the callbacks hold Refs and test them
    // before use.
    Ref<CoinsCollectionAnimation> self = this;
    DOMove(&copy->transform(), out, 0.3f).OnComplete([ref, self] {
      if (!ref || !self || !self->EndRect) return;
      // One duration serves both tweens, so size and place settle together; at its longest, 0.3 +
      // 1.0 s just matches kEndDelay.
      const float d = Random::Range(0.5f, 1.0f);
      Transform* t = &ref->transform();
      DOScale(t, self->EndRect->transform().localScale(), d);
      DOMove(t, self->EndRect->transform().position(), d).OnComplete([ref, self] {
        if (self) self->Arrive(ref);
      });
    });
  }
  Invoke(&CoinsCollectionAnimation::EndCoinAnim, kEndDelay);
}

void CoinsCollectionAnimation::Arrive(Ref<SceneObject> copy) {
  ++arrived_;
  if (HapticsManager* h = HapticsManager::instance()) h->DoHaptics_Short();
  if (SoundManager* s = SoundManager::Instance()) s->PlayFX(IsXp ? s->XpCollect : s->CoinCollect, 0.6f);
  if (copy) Destroy(copy.get());
}

void CoinsCollectionAnimation::EndCoinAnim() {
  if (CoinLabels* labels = CoinLabels::Current()) labels->RefreshCoinLabels();
  // Only the list is emptied; Arrive destroys the copies.
  Coins.clear();
  SetEnabled(false);
}

WOBBLE_REGISTER_COMPONENT(CoinsCollectionAnimation, WOBBLE_FIELD(StartRect), WOBBLE_FIELD(EndRect),
                          WOBBLE_FIELD(Coin), WOBBLE_FIELD(Coins), WOBBLE_FIELD(CashToBeSpawned),
                          WOBBLE_FIELD(IsXp))

}  // namespace wobble
