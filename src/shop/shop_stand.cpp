/*
 * Three components that each adjust one thing every frame from what they read at that moment. The
 * first turns a UI rectangle's screen position into a world position, the second runs an object
 * round a closed curve from its own clock, and the third eases a list towards the focused element.
 * The first and third read the UI's layout, and do so in LateUpdate, after the frame's Update
 * calls. They share no state with one another.
 */
#include "shop/shop_stand.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/navigation.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/scroll_rect.hpp"
#include "platform/ui/selectable.hpp"

namespace wobble {

void StandSpot::LateUpdate() {
  Camera* cam = Camera::main();
  if (!cam || !spot || height <= 0) return;
  const ui::Rect r = spot->worldRect();
  if (r.height <= 0) return;
  const Vec3 base = cam->ScreenToWorldPoint(Vec3(r.center().x, r.y, 1));
  const Vec3 top = cam->ScreenToWorldPoint(Vec3(r.center().x, r.y + r.height, 1));
  const float perUnit = glm::length(top - base);  // world height of the rectangle one unit away
  if (perUnit <= 1e-6f) return;
  // What a perspective camera sees grows in proportion to distance, so one division gives the
  // depth: with height 2.8 and perUnit 0.7, the object stands 4 units away.
  transform().SetPosition(cam->ScreenToWorldPoint(Vec3(r.center().x, r.y, height / perUnit)));
}

void TrailPreviewMotion::OnEnable() {
  // Enabling starts the lap afresh, not where it stopped: phase 0.25 of a 2.4 s lap begins at 0.6
  // s.
  t_ = phase * secondsPerLap;
  Place();
}

void TrailPreviewMotion::Update() {
  t_ += Time::deltaTime();
  Place();
}

void TrailPreviewMotion::Place() {
  const float a = 2 * Math::kPi * (secondsPerLap > 0 ? t_ / secondsPerLap : 0);
  transform().SetLocalPosition(centre +
                               Vec3(radius.x * std::cos(a), bob * std::sin(2 * a), radius.y * std::sin(a)));
}

void FocusFollow::LateUpdate() {
  ui::ScrollRect* s = list.get();
  ui::Selectable* focused = ui::Navigation::Focused();
  if (!s || !focused || !s->content || s->dragging()) return;
  SceneObject* content = s->content->gameObject();
  bool inside = false;
  // The focus may sit on a child deep inside a row, so the whole chain of parents is searched.
  for (SceneObject* o = focused->gameObject(); o && !inside; o = o->parent()) inside = o == content;
  if (!inside) return;
  auto* item = focused->GetComponent<ui::RectTransform>();
  auto* view = s->viewport ? s->viewport.get() : s->GetComponent<ui::RectTransform>();
  ui::Canvas* canvas = view ? view->canvas() : nullptr;
  if (!item || !view || !canvas || canvas->scaleFactor() <= 0) return;
  // The item's centre onto the view's centre, within the list's ends.
  const float off = (view->worldRect().center().y - item->worldRect().center().y) / canvas->scaleFactor();
  const float endMove = s->BoundsOffset(Vec2(0, off)).y;
  const float want = off + endMove;
  if (std::abs(want) < 0.5f) return;
  // At 60 frames a second a rate of 14 covers about 23% of the distance per frame. The cap keeps a
  // frame longer than 1/14 s from overshooting, and unscaled time keeps the list moving while game
  // time is stopped.
  const float step = want * std::min(1.0f, rate * Time::unscaledDeltaTime());
  s->StopMovement();
  s->content->SetAnchoredPosition(s->content->anchoredPosition() + Vec2(0, step));
}

WOBBLE_REGISTER_COMPONENT(StandSpot, WOBBLE_FIELD(spot), WOBBLE_FIELD(height))
WOBBLE_REGISTER_COMPONENT(TrailPreviewMotion, WOBBLE_FIELD(centre), WOBBLE_FIELD(bob),
                          WOBBLE_FIELD(secondsPerLap), WOBBLE_FIELD(phase))
WOBBLE_REGISTER_COMPONENT(FocusFollow, WOBBLE_FIELD(list), WOBBLE_FIELD(rate))

}  // namespace wobble
