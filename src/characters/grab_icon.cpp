/*
 * Shows the icon while either hand has a joint, and switches between growing and shrinking only
 * when that state changes. The closing flag keeps one shrink from being restarted each frame.
 */
#include "characters/grab_icon.hpp"

#include "characters/hand_contact.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/tween/tween.hpp"

namespace wobble {

void GrabIconFollower::Follow(SceneObject* icon, const HandContact* left, const HandContact* right) {
  if (!icon) return;
  const bool l = left && left->hasJoint, r = right && right->hasJoint;
  const bool holding = l || r;
  Transform& t = icon->transform();
  // A grab during the shrink also enters here and turns the icon around before it vanishes.
  if (holding && (!icon->activeSelf() || *closing_)) {
    icon->SetActive(true);
    Tweens::Kill(&t);
    *closing_ = false;
    DOScale(&t, 1.0f, 0.3f);
  } else if (!holding && icon->activeSelf() && !*closing_) {
    Tweens::Kill(&t);
    *closing_ = true;
    Ref<SceneObject> ref = icon;
    std::weak_ptr<bool> closing = closing_;
    DOScale(&t, 0.0f, 0.3f).OnComplete([ref, closing] {
      if (ref) ref->SetActive(false);
      if (auto c = closing.lock()) *c = false;
    });
  }
  if (!holding) return;
  // Two holding hands put the icon halfway between them; otherwise it sits on the one that holds.
  const Vec3 at = l && r ? (left->transform().position() + right->transform().position()) * 0.5f
                         : (l ? left : right)->transform().position();
  if (Camera* cam = Camera::main()) {
    const Vec3 screen = cam->WorldToScreenPoint(at);
    t.SetPosition(Vec3(screen.x, screen.y, 0));
  }
}

}  // namespace wobble
