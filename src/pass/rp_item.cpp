/*
 * Sets a pass box to its claimed look and collects its crowns or coins. Start calls SetItemData,
 * which may run again at any time because PayBoxOnce lets the payment through just once per rpId.
 */
#include "pass/rp_item.hpp"

#include "core/prefs_keys.hpp"
#include "menu/main_menu_controller.hpp"
#include "pass/mover_rp.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/graphic.hpp"

namespace wobble {

void RpItem::Start() {
  SetItemData();
}

void RpItem::SetItemData() {
  isLocked = false;
  isFullyUnlocked = true;
  if (lockImage) {
    if (MoverRp* track = MoverRp::Instance()) lockImage->sprite = track->unlockSprite;
    lockImage->gameObject()->SetActive(false);
  }
  if (watchAdBtn) watchAdBtn->SetActive(false);
  if (xpText) xpText->text = std::to_string(reqLvlForUnlock);
  // Character and trail boxes and boxes already paid stop here, so the menu is refreshed only
  // after a new payment. The amount is shopItemId.
  if (!PassRules::PayBoxOnce(rpId, itemType, shopItemId)) return;
  Logger::Info("pass track: box " + std::to_string(rpId) + " paid " + std::to_string(shopItemId) + " " +
               PassRules::TypeName(itemType));
  MainMenuController* menu = MainMenuController::Instance();
  // The balance is already stored by now, so a missing menu costs only the refresh of its labels.
  if (!menu) return;
  if (itemType == RpItemType::Crown) {
    const std::string crowns = std::to_string(Pref::TotalCrowns.Get());
    for (const Ref<ui::Label>& l : menu->CrownCount)
      if (l) l->text = crowns;
  } else {
    menu->UpdateCoins();
  }
}

WOBBLE_REGISTER_COMPONENT(RpItem, WOBBLE_FIELD(rpId), WOBBLE_FIELD(shopItemId), WOBBLE_FIELD(name),
                          WOBBLE_FIELD(reqLvlForUnlock), WOBBLE_FIELD(isLocked),
                          WOBBLE_FIELD(isFullyUnlocked))

}  // namespace wobble
