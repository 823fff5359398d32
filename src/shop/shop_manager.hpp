#pragma once
// The menu's shop: three tabs (characters over two pages, dances, trails) beside the turntable stand with
// the character under view, the select button that makes an item the one used in rounds, the badge of
// characters never selected, and the video that gives 50 coins. It also owns the stand character that the
// menu shows outside the shop.
//
// Everything is owned from the start, so the shop only shows and selects. Items are their indices: a
// character is its look (skin id 0..62), a dance its dance number, a trail its index on the character. The
// selection lives in the preference store under the keys the rounds, the podium and the rewards read.
#include <memory>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"
#include "platform/ui/sprites.hpp"
#include "results/coins_collection_animation.hpp"

namespace wobble {

class Animator;
struct IntPref;
class MeshRenderer;
class Material;
namespace ui {
class Image;
class Label;
class RectTransform;
}  // namespace ui

class ShopManager : public Component,
                    public SceneSingleton<ShopManager, InstancePolicy::LastWins>,
                    public CoinLabels {
 public:
  static ShopManager* Instance() { return SceneSingleton::Instance(); }

  static constexpr int kCharacters = 63;
  static constexpr int kCoinVideoReward = 50;
  static constexpr float kTabSlideSeconds = 0.5f;
  static constexpr float kHeroResetSeconds = 0.1f;

  // The character groups, each with its own click handler.
  enum class Group { None, Normal, Special, Hero, Rewarded, Pass };
  static Group GroupOf(int character);

  // ---- set in the scene
  Ref<ui::RectTransform> SlidingRectTrans;
  std::vector<Ref<ui::Image>> TabsImages;
  ui::SpriteRef TabOnSprite, TabOffSprite;
  std::vector<float> TabsSlidePositions;
  std::vector<Ref<SceneObject>> TabsContents;
  std::vector<Ref<ui::Image>> SkinItemButtons;
  std::vector<Ref<SceneObject>> SkinItems, DanceSkinItems;
  std::vector<std::shared_ptr<Material>> SkinColorMats;
  Ref<MeshRenderer> RendererMainSkin;
  std::vector<Ref<ui::Image>> DanceItemButtons;  // by dance number (0, idle, is no item)
  Ref<Animator> DanceAnimator, SuperHeroAnimator;
  std::vector<Ref<ui::Image>> TrailItemButtons;
  std::vector<Ref<SceneObject>> TrailItems;
  Color UnlockedColor{1, 1, 1, 1};
  Color SelectedColor{0.35f, 0.82f, 0.36f, 1};
  Ref<SceneObject> StandTrans;
  Ref<SceneObject> SelectButton, SelectedImage;
  Ref<SceneObject> ShopCharecter;  // child 0 the normal model, child 1 the hero model
  Ref<SceneObject> Trails, Trails2;
  Ref<CoinsCollectionAnimation> CoinsCollect;
  Ref<SceneObject> SideStands;
  Ref<SceneObject> LeftSideCharecter, RightSideCharecter;
  std::vector<Ref<ui::Image>> SuperSelectBtns;  // heroes 30..35, entry i - 30
  std::vector<Ref<SceneObject>> NotificationObject;
  std::vector<Ref<ui::Label>> NotificationText;

  int _SelectedTab = -1;  // 0 characters, 1 dances, 2 trails, 3 characters (second page)
  int CurrentIndex = 0;

  // ---- lifecycle
  void Awake() override;
  void Start() override;
  // What the shop does each time its screen is shown.
  void OnShopEnabled();

  // ---- bound to controls
  void TabClicked(int index);
  void SkinItemClicked(int index);
  void SpecialSkinItemClicked(int index);
  void HeroSkinItemClicked(int index);
  void RewardedSkinItemClicked(int index);
  void PassSkinItemClicked(int index);
  // The handler of the character's group (a character outside every group shows nothing).
  void CharacterClicked(int index);
  void DanceItemClicked(int index);
  void TrailItemClicked(int index);
  void RewardTrailItemClicked(int index);
  void RoylePassTrailItemClicked(int index);
  void SelectSkinButtonClicked();
  void CoinRewardedVideoClicked();
  void CloseShop();
  void ResetSelectedCharecter();

  // ---- called by the menu and the rewards
  void OpenShop();
  void UpdateUnlocksAndSelected();
  void CheckForTriedSkin();
  void SetMenuAndShopCharecter(int index);
  void SetCharectersOnSideStands();
  void ResetAnim();

  // The end of a coin burst refreshes the menu's counters.
  void RefreshCoinLabels() override;

  // Characters never selected, as the badge shows them.
  int UntriedCharacters() const;

 private:
  // The stand as the menu shows it outside the shop: the selected character, idle.
  void ShowStand();
  void ShowCharacter(int index, Group group);
  void ShowSelected(bool selected);
  // The in-use mark when the item under view is the stored selection, else the select button.
  void MarkIfInUse(const IntPref& selection, int index);
  void StandFront();
};

// On the shop's screen: tells the shop each time the screen is shown.
class ShopScreen : public Component {
 public:
  void OnEnable() override;
};

}  // namespace wobble
