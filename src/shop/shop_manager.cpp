/*
 * Runs the shop: previews items on the stand, stores the player's picks and repaints the buttons
 * and the untried badge. Clicking an item shows it and puts its number in CurrentIndex;
 * SelectSkinButtonClicked later stores that number under the preference _SelectedTab points to.
 * TabClicked replays the stored skin, trail and dance through the same click handlers, so a tab
 * change has their side effects too. SetMenuAndShopCharecter chooses between the normal and the
 * hero figure from the tab and the number it is given, which is why many paths end by calling it
 * with the stored skin.
 */
#include "shop/shop_manager.hpp"

#include <string>

#include "ads/ads_manager.hpp"
#include "core/prefs_keys.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "services/sound_manager.hpp"

namespace wobble {
namespace {

// Both ends are included. A hero's place in SuperSelectBtns and its HeroIndex are its number less
// 30, so character 33 is hero 3.
constexpr int kFirstHero = 30;
constexpr int kLastHero = 35;
// The dance and trail buttons colour an item as in use by this default when nothing is stored yet, while
// the handlers and the rounds read 0: a fresh install shows the second item marked.
constexpr int kButtonColourDefault = 1;

void Show(const Ref<SceneObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}
void ShowAll(const std::vector<Ref<SceneObject>>& list, bool shown) {
  for (const Ref<SceneObject>& o : list) Show(o, shown);
}
// Gives null for an index outside the list, including -1. The element found may itself be an empty
// reference, so callers test both the pointer and what it points to.
template <class T>
const T* At(const std::vector<T>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? &list[i] : nullptr;
}
// A selected number outside the list leaves every button in the off colour.
void Paint(const std::vector<Ref<ui::Image>>& buttons, int selected, const Color& on, const Color& off) {
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
    if (buttons[i]) buttons[i]->color = i == selected ? on : off;
}
void SetDance(const Ref<Animator>& animator, const char* parameter, int value) {
  if (animator) animator->SetInteger(parameter, value);
}
SceneObject* ChildOf(const Ref<SceneObject>& o, size_t index) {
  if (!o || o->transform().childCount() <= index) return nullptr;
  return o->transform().GetChild(index)->gameObject();
}
void Props(int index) {
  if (MainMenuController* mc = MainMenuController::Instance()) mc->ProbsSetActive(index);
}

}  // namespace

// Normal covers two separate ranges, so 38 is Rewarded but 39 is Normal again. Negative numbers
// and those from kCharacters up are None, which CharacterClicked ignores.
ShopManager::Group ShopManager::GroupOf(int c) {
  if ((c >= 0 && c <= 23) || (c >= 39 && c <= 44)) return Group::Normal;
  if (c >= 24 && c <= 29) return Group::Special;
  if (c >= kFirstHero && c <= kLastHero) return Group::Hero;
  if (c >= 36 && c <= 38) return Group::Rewarded;
  if (c >= 45 && c < kCharacters) return Group::Pass;
  return Group::None;
}

// ---------------------------------------------------------------- lifecycle

void ShopManager::Awake() {
  ClaimSceneInstance(this);
  CoinLabels::Register(this, this);
}

void ShopManager::RefreshCoinLabels() {
  if (MainMenuController* mc = MainMenuController::Instance()) mc->UpdateCoins();
}

void ShopManager::OnShopEnabled() {
  {
    // The marks for item 0 of each kind are written as one transaction, and the block closes it
    // before the calls below read the preferences.
    Prefs::Transaction marks;
    Pref::Skins.Set(0, 1);
    Pref::TriedSkins.Set(0, 1);
    Pref::Dance.Set(0, 1);
    Pref::Trail.Set(0, 1);
  }
  // This returns early when tab 0 is already selected, so the button colours and the stand are
  // refreshed separately below.
  TabClicked(0);
  UpdateUnlocksAndSelected();
  ShowStand();
  CheckForTriedSkin();
}

void ShopManager::ShowStand() {
  CharacterClicked(Pref::SelectedSkin.Get());
  // Switching tabs may have left the stored dance playing; the stand goes back to dance 0.
  SetDance(DanceAnimator, "DanceNumber", 0);
  SetMenuAndShopCharecter(Pref::SelectedSkin.Get());
}

void ShopManager::Start() {
  // The menu's stand and badge before the shop is ever opened. The marks, the dance and the trail are read
  // and stored again only by an opening, so the podium keeps its own default dance for a player who never
  // looks in.
  ShowStand();
  CheckForTriedSkin();
  Invoke(&ShopManager::SetCharectersOnSideStands, 0.01f);
}

void ShopScreen::OnEnable() {
  // Enabling the screen, not OpenShop, is what writes the marks and refreshes tabs and badge.
  if (ShopManager* shop = ShopManager::Instance()) shop->OnShopEnabled();
}

void ShopManager::SetCharectersOnSideStands() {
  // Switches off each side character's parent, so anything else under that parent disappears with
  // it; a character without a parent is left as it is.
  for (const Ref<SceneObject>* side : {&LeftSideCharecter, &RightSideCharecter})
    if (*side)
      if (Transform* parent = (*side)->transform().parent()) parent->gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- tabs

void ShopManager::TabClicked(int index) {
  // Pressing the current tab only refreshes the stand: nothing slides and CurrentIndex keeps its
  // item.
  if (index == _SelectedTab) {
    SetMenuAndShopCharecter(Pref::SelectedSkin.Get());
    return;
  }
  if (const Ref<ui::Image>* old = At(TabsImages, _SelectedTab); old && *old) (*old)->sprite = TabOffSprite;
  // All the contents are shown for the length of the slide, and its completion hides all but the
  // chosen one.
  ShowAll(TabsContents, true);
  if (ui::RectTransform* strip = SlidingRectTrans.get()) {
    Tweens::Kill(strip);
    // A tab without a stored position slides to where the strip already is, so the completion step
    // still has a tween to run from.
    const float* x = At(TabsSlidePositions, index);
    Ref<ui::RectTransform> s = SlidingRectTrans;
    Ref<ShopManager> self = this;
    DOAnchorPosX(
        strip, [s] { return s ? s->anchoredPosition() : Vec2(0); },
        [s](Vec2 p) {
          if (s) s->SetAnchoredPosition(p);
        },
        x ? *x : strip->anchoredPosition().x, kTabSlideSeconds)
        .OnComplete([self, index] {
          // The manager may be destroyed before the slide ends, hence the Ref instead of a plain
          // this.
          if (!self) return;
          for (int i = 0; i < static_cast<int>(self->TabsContents.size()); ++i)
            if (i != index) Show(self->TabsContents[i], false);
        });
  }
  if (const Ref<ui::Image>* on = At(TabsImages, index); on && *on) (*on)->sprite = TabOnSprite;
  CharacterClicked(Pref::SelectedSkin.Get());
  TrailItemClicked(Pref::SelectedTrail.Get());
  DanceItemClicked(Pref::SelectedDance.Get());
  // Tabs 0 and 3 both show characters. DanceItemClicked has just started the stored dance, so it
  // is set back to 0 here, while tab 1 lets it play on.
  if (index == 0 || index == 3) {
    Show(ShopCharecter, true);
    Show(Trails, false);
    Show(Trails2, false);
    SetDance(DanceAnimator, "DanceNumber", 0);
  } else if (index == 1) {
    Show(ShopCharecter, true);
    Show(Trails, false);
    Show(Trails2, false);
  } else if (index == 2) {
    Show(ShopCharecter, false);
    Show(Trails, true);
    Show(Trails2, true);
    Show(SelectedImage, false);
    StandFront();
  }
  // Changed only now: the old tab's image had to be found by the old number above, and the stand
  // refresh below has to see the new one.
  _SelectedTab = index;
  SetMenuAndShopCharecter(Pref::SelectedSkin.Get());
}

// ---------------------------------------------------------------- characters

void ShopManager::CharacterClicked(int index) {
  switch (GroupOf(index)) {
    case Group::Normal:
      SkinItemClicked(index);
      break;
    case Group::Special:
      SpecialSkinItemClicked(index);
      break;
    case Group::Hero:
      HeroSkinItemClicked(index);
      break;
    case Group::Rewarded:
      RewardedSkinItemClicked(index);
      break;
    case Group::Pass:
      PassSkinItemClicked(index);
      break;
    case Group::None:
      break;
  }
}

void ShopManager::ShowCharacter(int index, Group group) {
  Props(index);
  // Everything goes off before one item goes on, so a number beyond a list leaves nothing of that
  // list showing. Both lists are switched together to keep the dance figure in the same character.
  ShowAll(SkinItems, false);
  ShowAll(DanceSkinItems, false);
  if (const Ref<SceneObject>* o = At(SkinItems, index)) Show(*o, true);
  if (const Ref<SceneObject>* o = At(DanceSkinItems, index)) Show(*o, true);
  CurrentIndex = index;
  // Only Normal characters recolour the shared renderer; a missing or empty material keeps the one
  // it has.
  if (group == Group::Normal && RendererMainSkin)
    if (const std::shared_ptr<Material>* m = At(SkinColorMats, index); m && *m)
      RendererMainSkin->material = *m;
  MarkIfInUse(Pref::SelectedSkin, index);
  if (group == Group::Hero || group == Group::Pass) Props(index);
  SetMenuAndShopCharecter(index);
}

void ShopManager::SkinItemClicked(int index) {
  ShowCharacter(index, Group::Normal);
}
void ShopManager::SpecialSkinItemClicked(int index) {
  ShowCharacter(index, Group::Special);
}
void ShopManager::HeroSkinItemClicked(int index) {
  ShowCharacter(index, Group::Hero);
}
void ShopManager::RewardedSkinItemClicked(int index) {
  ShowCharacter(index, Group::Rewarded);
}
void ShopManager::PassSkinItemClicked(int index) {
  ShowCharacter(index, Group::Pass);
}

// ---------------------------------------------------------------- dances and trails

void ShopManager::DanceItemClicked(int index) {
  // With -1 nothing changes, so CurrentIndex keeps the item shown before.
  if (index == -1) return;
  // Takes the stored skin and not index, which is a dance number here.
  Props(Pref::SelectedSkin.Get());
  CurrentIndex = index;
  SetDance(DanceAnimator, "DanceNumber", index);
  MarkIfInUse(Pref::SelectedDance, index);
  SetMenuAndShopCharecter(index);
}

void ShopManager::TrailItemClicked(int index) {
  if (index == -1) return;
  if (MainMenuController* mc = MainMenuController::Instance()) mc->OffProbs();
  // As with characters, all trails go off first, so at most one stays visible.
  ShowAll(TrailItems, false);
  if (const Ref<SceneObject>* o = At(TrailItems, index)) Show(*o, true);
  CurrentIndex = index;
  MarkIfInUse(Pref::SelectedTrail, index);
  SetMenuAndShopCharecter(index);
}

void ShopManager::RewardTrailItemClicked(int index) {
  TrailItemClicked(index);
}
void ShopManager::RoylePassTrailItemClicked(int index) {
  TrailItemClicked(index);
}

// ---------------------------------------------------------------- selection

void ShopManager::MarkIfInUse(const IntPref& selection, int index) {
  if (selection.Get() == index) {
    // This is not a needless write. With nothing stored, Get answers 0 while the button colours
    // fall back to 1; storing the 0 makes the repaint on the next line mark the same item.
    selection.Set(index);
    UpdateUnlocksAndSelected();
    ShowSelected(true);
  } else {
    ShowSelected(false);
  }
}

void ShopManager::ShowSelected(bool selected) {
  // One control replaces the other: an item in use shows the mark, another item shows the button.
  Show(SelectButton, !selected);
  Show(SelectedImage, selected);
}

void ShopManager::SelectSkinButtonClicked() {
  // The tab decides which preference receives CurrentIndex: 0 and 3 the skin, 1 the dance, 2 the
  // trail. With any other tab nothing is stored, but the badge check and the click sound still
  // run.
  if (_SelectedTab == 0 || _SelectedTab == 3) {
    {
      Prefs::Transaction pick;  // the selection and its tried mark land together
      Pref::SelectedSkin.Set(CurrentIndex);
      Pref::TriedSkins.Set(CurrentIndex, 1);
    }
    UpdateUnlocksAndSelected();
    ShowSelected(true);
  } else if (_SelectedTab == 1) {
    Pref::SelectedDance.Set(CurrentIndex);
    UpdateUnlocksAndSelected();
    ShowSelected(true);
  } else if (_SelectedTab == 2) {
    Pref::SelectedTrail.Set(CurrentIndex);
    UpdateUnlocksAndSelected();
    ShowSelected(true);
  }
  // Choosing a character also marks it as tried, so the badge has to be counted again.
  CheckForTriedSkin();
  PlayButtonClick();
}

void ShopManager::UpdateUnlocksAndSelected() {
  const int skin = Pref::SelectedSkin.Get();
  Paint(SkinItemButtons, skin, SelectedColor, UnlockedColor);
  // Heroes have buttons in a list of their own, starting at 0, so character 30 paints the first
  // one.
  for (int i = kFirstHero; i <= kLastHero; ++i)
    if (const Ref<ui::Image>* b = At(SuperSelectBtns, i - kFirstHero); b && *b)
      (*b)->color = i == skin ? SelectedColor : UnlockedColor;
  Paint(DanceItemButtons, Pref::SelectedDance.Get(kButtonColourDefault), SelectedColor, UnlockedColor);
  Paint(TrailItemButtons, Pref::SelectedTrail.Get(kButtonColourDefault), SelectedColor, UnlockedColor);
}

int ShopManager::UntriedCharacters() const {
  // The length of the item list serves as the number owned; no unlock state is read here.
  const int owned = static_cast<int>(SkinItems.size());
  int tried = 0;
  for (int i = 0; i < owned; ++i)
    if (Pref::TriedSkins.Get(i) == 1) ++tried;
  // With 45 items and 2 marked as tried the result is 43. An empty list gives 0, which hides the
  // badge.
  return tried >= owned ? 0 : owned - tried;
}

void ShopManager::CheckForTriedSkin() {
  const int untried = UntriedCharacters();
  if (untried == 0) {
    ShowAll(NotificationObject, false);
    return;
  }
  // The texts are filled before the badge is switched on, so it does not appear with an old count.
  for (const Ref<ui::Label>& l : NotificationText)
    if (l) l->text = std::to_string(untried);
  ShowAll(NotificationObject, true);
}

// ---------------------------------------------------------------- the stand

void ShopManager::StandFront() {
  // Sets the rotation outright, so any turn the stand was given before is dropped, not added to.
  if (StandTrans) StandTrans->transform().SetLocalRotation(Math::Euler(0, 180, 0));
}

void ShopManager::SetMenuAndShopCharecter(int index) {
  // The order of the children matters: the first under ShopCharecter is the normal figure and the
  // second the hero.
  SceneObject* normal = ChildOf(ShopCharecter, 0);
  SceneObject* hero = ChildOf(ShopCharecter, 1);
  // Tab 1 keeps the normal figure for every number, because DanceItemClicked passes dance numbers
  // here and a 31 would otherwise read as hero 1.
  const bool showHero = _SelectedTab != 1 && index >= kFirstHero && index <= kLastHero;
  if (normal) normal->SetActive(!showHero);
  if (hero) hero->SetActive(showHero);
  if (!showHero) return;
  Logger::Info(std::to_string(index - kFirstHero));
  SetDance(SuperHeroAnimator, "HeroIndex", index - kFirstHero);
  // Drops the reset still waiting from an earlier hero, which would otherwise cut short the delay
  // of the one just shown.
  CancelInvoke(&ShopManager::ResetAnim);
  Invoke(&ShopManager::ResetAnim, kHeroResetSeconds);
}

void ShopManager::ResetAnim() {
  // Real heroes send 0 to 5, so -1 matches none of them and picking the same hero again changes
  // the parameter once more.
  SetDance(SuperHeroAnimator, "HeroIndex", -1);
}

void ShopManager::OpenShop() {
  StandFront();
  Props(Pref::SelectedSkin.Get());
  Show(SideStands, false);
  SetMenuAndShopCharecter(Pref::SelectedSkin.Get());
  PlayButtonClick();
}

void ShopManager::CloseShop() {
  if (CoinsCollect) CoinsCollect->SetEnabled(false);
  // Puts the stored character back, so an item that was only previewed does not stay on the stand.
  CharacterClicked(Pref::SelectedSkin.Get());
  SetDance(DanceAnimator, "DanceNumber", 0);
  StandFront();
  // If tab 0 is already open this does little, which is why the steps around it are spelled out
  // and not left to the tab change.
  TabClicked(0);
  UpdateUnlocksAndSelected();
  Props(Pref::SelectedSkin.Get());
  Show(SideStands, true);
  SetMenuAndShopCharecter(Pref::SelectedSkin.Get());
  PlayButtonClick();
}

void ShopManager::ResetSelectedCharecter() {
  // Stored first, so that SkinItemClicked finds character 0 in use and repaints the buttons with
  // the mark shown.
  Pref::SelectedSkin.Set(0);
  SkinItemClicked(0);
  SetMenuAndShopCharecter(0);
}

// ---------------------------------------------------------------- the coin video

void ShopManager::CoinRewardedVideoClicked() {
  AdsManager* ads = AdsManager::Instance();
  if (!ads || !ads->IsRewardedAvailableToShow) return;
  // Taken down before the ad is requested, so a second press is turned away until the flag is set
  // again elsewhere.
  ads->IsRewardedAvailableToShow = false;
  // The result may arrive after the shop is gone, so the callback holds a Ref and tests it before
  // use.
  ads->ShowRewardedAd([self = Ref<ShopManager>(this)](bool earned) {
    if (!earned) {
      Logger::Info("\n\n\nFailed callbak here\n\n\n");
      return;
    }
    Logger::Info("\n\n\nSuccess callbak here\n\n\n");
    {
      Prefs::Transaction pay;
      // The coins are paid before the manager is checked: a player who has left the shop still
      // gets them, and only the display is skipped.
      Pref::TotalCoins.Add(kCoinVideoReward);
    }
    if (!self || !self->CoinsCollect) {
      // With no burst to play, the coin labels are refreshed directly.
      if (self) self->RefreshCoinLabels();
      return;
    }
    CoinsCollectionAnimation* burst = self->CoinsCollect.get();
    if (burst->enabled())
      burst->AnimateObjects();
    else
      burst->SetEnabled(true);
  });
  PlayButtonClick();
}

WOBBLE_REGISTER_COMPONENT(ShopManager, WOBBLE_FIELD(_SelectedTab), WOBBLE_FIELD(CurrentIndex))
WOBBLE_REGISTER_COMPONENT(ShopScreen)

}  // namespace wobble
