/*
 * Compares this object's UI rectangle with those of the tagged pegs and makes a tick for each new
 * overlap. OnEnable fills inside_ with what already overlaps, and LateUpdate builds the same list
 * afresh, ticks for what was not in the old one and then swaps it in.
 */
#include "results/spin_wheel.hpp"

#include <algorithm>

#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/ui/rect_transform.hpp"
#include "services/haptics_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {
namespace {

// The comparisons are strict, so rectangles that just share an edge do not overlap: one from 0 to
// 10 and one starting at 10 fail on 10 < 10.
bool Overlap(const ui::Rect& a, const ui::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

void Collect(const SceneObject& o, std::vector<SceneObject*>& out) {
  for (const auto& c : o.children()) {
    // An inactive child is skipped with everything below it. The root passed in is not tested
    // itself.
    if (!c->activeInHierarchy()) continue;
    if (c->CompareTag(SpinWheel::kTriggerTag)) out.push_back(c.get());
    Collect(*c, out);
  }
}

}  // namespace

void SpinWheel::OnEnable() {
  // Whatever already overlaps when the wheel appears was not entered.
  inside_.clear();
  auto* self = GetComponent<ui::RectTransform>();
  if (!self) return;
  const ui::Rect me = self->worldRect();
  for (SceneObject* t : Triggers())
    if (auto* rt = t->GetComponent<ui::RectTransform>(); rt && Overlap(me, rt->worldRect()))
      inside_.emplace_back(t);
}

std::vector<SceneObject*> SpinWheel::Triggers() const {
  std::vector<SceneObject*> out;
  if (Wheel)
    Collect(*Wheel->gameObject(), out);
  else
    out = FindGameObjectsWithTag(kTriggerTag);
  return out;
}

void SpinWheel::LateUpdate() {
  auto* self = GetComponent<ui::RectTransform>();
  if (!self) return;
  const ui::Rect me = self->worldRect();
  std::vector<Ref<SceneObject>> now;
  for (SceneObject* t : Triggers()) {
    auto* rt = t->GetComponent<ui::RectTransform>();
    if (!rt || !Overlap(me, rt->worldRect())) continue;
    // Noted before the test for a new entry, so a peg that stays under the pointer remains listed
    // and ticks once.
    now.emplace_back(t);
    const bool was =
        std::any_of(inside_.begin(), inside_.end(), [t](const Ref<SceneObject>& r) { return r.get() == t; });
    if (!was) OnTriggerEnter2D(*t);
  }
  // Pegs that left drop out here, so they tick again when they come back.
  inside_ = std::move(now);
}

void SpinWheel::OnTriggerEnter2D(SceneObject& other) {
  if (!other.CompareTag(kTriggerTag)) return;
  ++ticks_;
  if (SoundManager* s = SoundManager::Instance()) s->PlayFX(s->SpinWheelTicks, 0.6f);
  if (HapticsManager* h = HapticsManager::instance()) h->DoHaptics_Short();
}

WOBBLE_REGISTER_COMPONENT(SpinWheel, WOBBLE_FIELD(Wheel))

}  // namespace wobble
