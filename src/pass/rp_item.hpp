#pragma once
// One box of the pass track: what it holds (a character, a trail, or an amount of crowns or coins), its
// pieces on the strip, and the one-time pay of crown and coin boxes when the track first sets it up.
#include <string>

#include "pass/pass_rules.hpp"
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

namespace ui {
class Image;
class Label;
class RectTransform;
}  // namespace ui

class RpItem : public Component {
 public:
  int rpId = 1;              // keys "AdSeenRpBox_" + rpId
  int shopItemId = 1;        // character or trail index; the amount of a crown or coin box
  Ref<SceneObject> mainObj;  // the preview object: a character model or a trail
  std::string name = "char";
  RpItemType itemType = RpItemType::Character;
  Ref<ui::RectTransform> rectTrans;
  Ref<SceneObject> outline;  // shown on the middle box only
  Ref<ui::Image> lockImage;
  Ref<ui::Label> xpText;
  Ref<SceneObject> watchAdBtn;  // kept hidden: every box is claimed
  int reqLvlForUnlock = 1;
  bool isLocked = true;
  bool isFullyUnlocked = false;
  Vec2 targetPos{0};

  void Start() override;

  // Shows the box as unlocked and pays a crown or coin box the first time; safe to run again.
  void SetItemData();
};

}  // namespace wobble
