/*
 * Keeps the current finish, tutorial course and effect pool in one slot each, which the
 * implementing component fills through SetCurrent and readers reach through Current, and gives
 * floors default reactions that do nothing.
 */
#include "characters/contact_hooks.hpp"

#include "characters/velk_controller.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {
namespace {
ComponentSlot<CourseFinish> gFinish;
ComponentSlot<TutorialCourse> gTutorial;
ComponentSlot<ContactEffects> gEffects;
}  // namespace

BotHearing* BotHearing::Of(const VelkController& v) {
  // useControls decides before the lookup, so a body under the player's controls gives null even
  // when it carries a BotHearing.
  return v.useControls ? nullptr : v.GetComponent<BotHearing>();
}

void FootSurface::FootLanded(VelkController&, FeetContact&, BotHearing*) {}
void FootSurface::FootResting(const Vec3&) {}
bool FootSurface::CarriesRider(const VelkController&) const {
  return false;
}

CourseFinish* CourseFinish::Current() {
  return gFinish.get();
}
void CourseFinish::SetCurrent(Component* owner, CourseFinish* finish) {
  gFinish.Set(owner, finish);
}

TutorialCourse* TutorialCourse::Current() {
  return gTutorial.get();
}
void TutorialCourse::SetCurrent(Component* owner, TutorialCourse* course) {
  gTutorial.Set(owner, course);
}

ContactEffects* ContactEffects::Current() {
  return gEffects.get();
}
void ContactEffects::SetCurrent(Component* owner, ContactEffects* effects) {
  gEffects.Set(owner, effects);
}

}  // namespace wobble
