/*
 * Builds the models and trail heads shown in the pass track's detail panel and keeps them lined up
 * with it. The stage reprojects its window in LateUpdate, after the frame's updates, so it follows
 * both the camera and the layout. Character and Trail build the objects and hang a self-driving
 * component on each, while TrailLooks reads the colours that Trail is given. The spin and the loop
 * run on unscaled time, so a zero time scale does not stop them.
 */
#include "pass/pass_previews.hpp"

#include <algorithm>
#include <cmath>

#include "characters/dances.hpp"
#include "characters/hand_contact.hpp"
#include "characters/id_card.hpp"
#include "characters/skins.hpp"
#include "characters/velk_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particles.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/template_loader.hpp"
#include "platform/scene/transform.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/world_label.hpp"

namespace wobble {

void PassPreviewStage::LateUpdate() {
  Place();
}

void PassPreviewStage::Place() {
  Camera* cam = Camera::main();
  // Leaving early keeps the stage at its last place. A window with no height would also put a zero
  // in the divisor below.
  if (!cam || !window) return;
  const ui::Rect r = window->worldRect();
  if (r.height <= 0) return;
  const float fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f) * Math::kDeg2Rad;
  // At distance d the view is 2 * d * tan(fov / 2) units high over pixelHeight pixels; this solves
  // for the d where the window's share equals worldHeight. With 60 degrees, 1080 pixels, a 400
  // pixel window and 2.8 units, d is about 6.55.
  const float depth =
      worldHeight * static_cast<float>(cam->pixelHeight()) / (r.height * 2 * std::tan(fov / 2));
  const Vec2 c = r.center();
  transform().SetPositionAndRotation(cam->ScreenToWorldPoint(Vec3(c.x, c.y, depth)),
                                     cam->transform().rotation());
}

void PreviewSpin::Update() {
  Transform& t = transform();
  t.SetLocalRotation(t.localRotation() * Math::Euler(0, degreesPerSecond * Time::unscaledDeltaTime(), 0));
}

void TrailLoop::Update() {
  phase += Time::unscaledDeltaTime();
  Place();
}

void TrailLoop::Place() {
  // One loop is a full turn of the angle; a loop time of zero or less parks the head at the
  // centre.
  const float a = secondsPerLoop > 0 ? 2 * Math::kPi * phase / secondsPerLoop : 0;
  // The doubled angle in y makes the eight: with the default sizes, phase 0.3 of 2.4 gives (0.71,
  // 0.55) and phase 0.6 gives (1, 0).
  transform().SetLocalPosition(Vec3(width / 2 * std::sin(a), height / 2 * std::sin(2 * a), 0));
}

namespace PassPreviews {

SceneObject* Character(const std::shared_ptr<Template>& figure, Transform* parent, int skin) {
  if (!figure) return nullptr;
  SceneObject* o = figure->Instantiate(parent);
  o->SetName("RpCharacter" + std::to_string(skin));
  o->transform().SetLocalPosition(Vec3(0, -1.2f, 0));
  o->transform().SetLocalRotation(Math::Euler(0, 180, 0));  // faces the camera
  // The controller, the physics and the hand contacts are all stopped, so that only the animator
  // and the spin move the model.
  if (auto* v = o->GetComponent<VelkController>()) v->SetEnabled(false);
  for (RigidBody* rb : o->GetComponentsInChildren<RigidBody>(true)) rb->isKinematic = true;
  for (HandContact* h : o->GetComponentsInChildren<HandContact>(true)) h->SetEnabled(false);
  if (auto* card = o->GetComponent<IdCard>()) {
    for (ui::WorldLabel* l : {card->_NameText.get(), card->_PositionText.get()})
      if (l) l->gameObject()->SetActive(false);
    // One skin stays on, the one whose index equals skin; an index outside the list turns them all
    // off.
    for (size_t k = 0; k < card->Skins.size(); ++k)
      if (card->Skins[k]) card->Skins[k]->SetActive(static_cast<int>(k) == skin);
  }
  auto* animator = o->AddComponent<Animator>();
  animator->SetController(Dances::Controller());
  animator->SetInteger("DanceNumber", Dances::kIdle);
  o->AddComponent<PreviewSpin>();
  return o;
}

std::vector<TrailColours> TrailLooks(const std::shared_ptr<Template>& figure) {
  std::vector<TrailColours> out;
  if (!figure) return out;
  // Read off a copy that never wakes.
  SceneObject* holder = SceneObject::Create("TrailLookHolder");
  holder->SetActive(false);
  SceneObject* copy = figure->Instantiate(&holder->transform());
  if (const CharacterLook* look = copy->GetComponentInChildren<CharacterLook>(true)) {
    for (const Ref<SceneObject>& t : look->Trails) {
      const TrailRenderer* r = t ? t->GetComponent<TrailRenderer>() : nullptr;
      // A missing trail still adds an entry with the default colours, so positions in the result
      // stay equal to trail indices.
      out.push_back(r ? TrailColours{r->startColor, r->endColor} : TrailColours{});
    }
  }
  DestroyImmediate(holder);
  return out;
}

SceneObject* Trail(Transform* parent, int trail, const TrailColours& look) {
  SceneObject* head = SceneObject::Create("RpTrail" + std::to_string(trail), parent);
  auto* ribbon = head->AddComponent<TrailRenderer>();
  ribbon->time = 1.1f;
  ribbon->startWidth = 0.55f;
  ribbon->minVertexDistance = 0.04f;
  ribbon->startColor = look.start;
  ribbon->endColor = look.end;
  auto* ball = head->AddComponent<MeshRenderer>();
  ball->mesh = MeshKind::kSphere;
  ball->color = look.start;
  // The ribbon's start colour may be see-through (0.9 by default), but the ball is drawn solid.
  ball->color.a = 1;
  ball->castShadows = false;
  head->transform().SetLocalScale(Vec3(0.3f));
  // Placing the head now puts it on its path before the first Update.
  head->AddComponent<TrailLoop>()->Place();
  return head;
}

}  // namespace PassPreviews

WOBBLE_REGISTER_COMPONENT(PassPreviewStage, WOBBLE_FIELD(worldHeight))
WOBBLE_REGISTER_COMPONENT(PreviewSpin, WOBBLE_FIELD(degreesPerSecond))
WOBBLE_REGISTER_COMPONENT(TrailLoop, WOBBLE_FIELD(width), WOBBLE_FIELD(height), WOBBLE_FIELD(secondsPerLoop),
                          WOBBLE_FIELD(phase))

}  // namespace wobble
