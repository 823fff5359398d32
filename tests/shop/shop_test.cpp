// The shop in the menu on the virtual clock: the badge of characters never selected, the group each
// character is shown by (the hero model and its one-shot move), the tab switch, the in-use colours before
// anything is stored, and the coin video that pays once per watched video.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menu_fixture.hpp"

#include "ads/ads_manager.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "flow/transition_canvas.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "results/coins_collection_animation.hpp"
#include "shop/shop_manager.hpp"

namespace wobble {
namespace {

// Calls the shop's own click handlers on the virtual clock, then reads back the stored prefs and
// the state of the objects on the stand. A test that loads the menu calls Enter first; Open
// follows when the test needs an opened shop, because the opening itself stores the first items as
// owned and tried. Select then chains tab, item and select button. Two fixtures derived from this
// class run the same steps over tables of cases, one for character groups and one for rewarded
// videos. Prefs and video scripts that the menu has to find on loading are set before Enter.
class ShopTest : public MenuSceneTest {
 protected:
  ShopManager& Enter() {
    EnterMenu();
    ShopManager* shop = ShopManager::Instance();
    // This throws because gtest's fatal assertions return void, which a method returning a
    // reference can't do.
    if (!shop) throw std::runtime_error("no ShopManager in _MainMenu");
    return *shop;
  }
  // The shop opened from its side button, as a player opens it.
  static void Open() {
    MainMenuController::Instance()->ShopClicked();
    ASSERT_TRUE(MainMenuController::Instance()->Screens[4]->activeSelf());
  }
  // One inactive badge object is enough to give "hidden", so a number means that all badge objects
  // are active. The number itself is read from the first label.
  static std::string Badge(ShopManager& shop) {
    for (const Ref<SceneObject>& o : shop.NotificationObject)
      if (!o->activeSelf()) return "hidden";
    return shop.NotificationText.at(0)->text;
  }
  // Tabs 0 and 3 both hold characters, so whatever is neither 1 nor 2 goes to CharacterClicked.
  // The one select button serves all three kinds of item, so the item click has to come before it.
  static void Select(ShopManager& shop, int tab, int item) {
    shop.TabClicked(tab);
    if (tab == 1)
      shop.DanceItemClicked(item);
    else if (tab == 2)
      shop.TrailItemClicked(item);
    else
      shop.CharacterClicked(item);
    shop.SelectSkinButtonClicked();
  }
  // Unlike activeSelf, this also needs the parents to be active, and an empty reference counts as
  // not shown.
  static bool Shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }
};

TEST_F(ShopTest, TheBadgeCountsCharactersNeverSelected) {
  ShopManager& shop = Enter();
  Open();
  ASSERT_EQ(shop.SkinItems.size(), 63u);
  EXPECT_EQ(Badge(shop), "62") << "a fresh install has tried only the first character";
  EXPECT_EQ(shop.NotificationObject.size(), 2u) << "on the characters tab and on the shop button";
  Select(shop, 0, 12);
  EXPECT_EQ(Badge(shop), "61");
  Select(shop, 0, 12);
  EXPECT_EQ(Badge(shop), "61") << "selecting one again counts nothing";
  Select(shop, 0, 0);
  EXPECT_EQ(Badge(shop), "61") << "nor does going back to one tried before";
  // Item 50 is reached through the other character tab, and it lowers the same count, from 61 to
  // 60.
  Select(shop, 3, 50);
  EXPECT_EQ(Badge(shop), "60");
  EXPECT_EQ(Pref::SelectedSkin.Get(), 50);
  // Selecting in the shop is never the one-round try of a reward.
  EXPECT_FALSE(LevelManager::Instance()->IsCharecterTryingOnce);
  // Writing the prefs directly goes round the shop, so the badge has to be recomputed by hand with
  // CheckForTriedSkin.
  for (int i = 0; i < 63; ++i) Pref::TriedSkins.Set(i, 1);
  shop.CheckForTriedSkin();
  EXPECT_EQ(Badge(shop), "hidden");
}

// The hero flag tells which of the stand's two models should be active: child 1 when true, child 0
// when false.
struct GroupCase {
  int character;
  ShopManager::Group group;
  bool hero;
};

class ShopGroupTest : public ShopTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(ShopGroupTest, EachCharacterIsShownByItsGroup) {
  const GroupCase c = GetParam();
  EXPECT_EQ(ShopManager::GroupOf(c.character), c.group);
  ShopManager& shop = Enter();
  Open();
  shop.TabClicked(0);
  shop.CharacterClicked(c.character);
  SceneObject* normal = shop.ShopCharecter->transform().GetChild(0)->gameObject();
  SceneObject* hero = shop.ShopCharecter->transform().GetChild(1)->gameObject();
  // The indices 63 and -1 lie just outside the 63 characters. The click leaves CurrentIndex at 0,
  // the selection of a fresh install, and the checks below don't apply.
  if (c.group == ShopManager::Group::None) {
    EXPECT_EQ(shop.CurrentIndex, 0) << "nothing is shown for a character outside every group";
    return;
  }
  EXPECT_EQ(shop.CurrentIndex, c.character);
  // Exactly one of the 63 items may be active; a second one left on would put two characters on
  // the stand at once.
  for (int i = 0; i < 63; ++i) ASSERT_EQ(shop.SkinItems[i]->activeSelf(), i == c.character) << i;
  EXPECT_EQ(hero->activeSelf(), c.hero);
  EXPECT_EQ(normal->activeSelf(), !c.hero);
  // Character 0 is the one in use on a fresh install; the others offer the select button.
  EXPECT_EQ(shop.SelectButton->activeSelf(), c.character != 0);
  EXPECT_EQ(shop.SelectedImage->activeSelf(), c.character == 0);
  // HeroIndex counts from the first hero, so character 30 gives 0 and character 35 gives 5.
  if (!c.hero) return;
  // The hero's move plays once: its index now, -1 a moment later.
  EXPECT_EQ(shop.SuperHeroAnimator->GetInteger("HeroIndex"), c.character - 30);
  Seconds(0.2f);
  EXPECT_EQ(shop.SuperHeroAnimator->GetInteger("HeroIndex"), -1);
  // The dances tab always shows the normal model, which dances.
  shop.TabClicked(1);
  shop.DanceItemClicked(7);
  EXPECT_TRUE(normal->activeSelf());
  EXPECT_FALSE(hero->activeSelf());
  EXPECT_EQ(shop.DanceAnimator->GetInteger("DanceNumber"), 7);
}

using G = ShopManager::Group;
// The cases sit on the edges where the group changes: 23 to 24, 29 to 30, 35 to 36, 38 to 39 and
// 44 to 45. Normal covers two separate runs, which is why 39 and 44 appear as well as 0 and 23.
INSTANTIATE_TEST_SUITE_P(Characters, ShopGroupTest,
                         ::testing::Values(GroupCase{0, G::Normal, false}, GroupCase{23, G::Normal, false},
                                           GroupCase{24, G::Special, false}, GroupCase{29, G::Special, false},
                                           GroupCase{30, G::Hero, true}, GroupCase{35, G::Hero, true},
                                           GroupCase{36, G::Rewarded, false},
                                           GroupCase{38, G::Rewarded, false}, GroupCase{39, G::Normal, false},
                                           GroupCase{44, G::Normal, false}, GroupCase{45, G::Pass, false},
                                           GroupCase{62, G::Pass, false}, GroupCase{63, G::None, false},
                                           GroupCase{-1, G::None, false}));

TEST_F(ShopTest, TheOpenTabClickedAgainOnlyRefreshesTheStand) {
  ShopManager& shop = Enter();
  Open();
  shop.TabClicked(1);
  Seconds(0.6f);  // the strip has slid to the dances
  EXPECT_FLOAT_EQ(shop.SlidingRectTrans->anchoredPosition().x, shop.TabsSlidePositions[1]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shop.TabsContents[i]->activeSelf(), i == 1) << i;
  // Dance 5 is viewed but not selected, so nothing but the shop's own state can keep it when the
  // same tab is clicked again.
  shop.DanceItemClicked(5);
  shop.TabClicked(1);
  EXPECT_EQ(shop.CurrentIndex, 5) << "the dance under view stays";
  EXPECT_EQ(shop.DanceAnimator->GetInteger("DanceNumber"), 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shop.TabsContents[i]->activeSelf(), i == 1) << "no slide again";
  // Another tab runs in full: the trails tab hides the character and shows the trail preview.
  shop.TabClicked(2);
  EXPECT_FALSE(shop.ShopCharecter->activeSelf());
  EXPECT_TRUE(shop.Trails->activeSelf());
  EXPECT_TRUE(shop.Trails2->activeSelf());
  EXPECT_EQ(shop.TabsImages[2]->sprite, shop.TabOnSprite);
  EXPECT_EQ(shop.TabsImages[1]->sprite, shop.TabOffSprite);
}

TEST_F(ShopTest, BeforeAnythingIsStoredTheButtonsMarkTheSecondDanceAndTrail) {
  // The buttons' colours read 1 when nothing is stored, while rounds wear trail 0.
  SceneObject* o = SceneObject::Create("Shop");
  o->SetActive(false);  // only the colours: no opening
  auto* shop = o->AddComponent<ShopManager>();
  std::vector<ui::Image*> trails, dances;
  // Three buttons of each kind are enough to tell the second from its neighbours: index 1 must get
  // SelectedColor, and 0 and 2 UnlockedColor.
  for (int i = 0; i < 3; ++i) {
    trails.push_back(SceneObject::Create("Trail")->AddComponent<ui::Image>());
    dances.push_back(SceneObject::Create("Dance")->AddComponent<ui::Image>());
    shop->TrailItemButtons.emplace_back(trails.back());
    shop->DanceItemButtons.emplace_back(dances.back());
  }
  shop->UpdateUnlocksAndSelected();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(trails[i]->color, i == 1 ? shop->SelectedColor : shop->UnlockedColor) << i;
    EXPECT_EQ(dances[i]->color, i == 1 ? shop->SelectedColor : shop->UnlockedColor) << i;
  }
  // Colouring the buttons must not store the default it used. If it did, the trail would read 1
  // here and no longer the 0 that a round falls back to.
  EXPECT_FALSE(Pref::SelectedTrail.Exists());
  EXPECT_EQ(Pref::SelectedTrail.Get(), 0) << "what the round reads";
}

TEST_F(ShopTest, OpeningStoresTheFirstItemsAsOwnedAndShowsTheSelection) {
  // Stored before Enter, because the stand is expected to wear the selection as soon as the menu
  // has loaded.
  Pref::SelectedSkin.Set(31);
  ShopManager& shop = Enter();
  // The menu's stand wears the selection before the shop is opened, and nothing of the shop is stored yet.
  EXPECT_TRUE(shop.SkinItems[31]->activeSelf());
  // The value -1 means that no tab has been opened yet; Open moves it to 0.
  EXPECT_EQ(shop._SelectedTab, -1);
  EXPECT_FALSE(Pref::SelectedDance.Exists())
      << "the podium keeps its own default for a player never in the shop";
  EXPECT_FALSE(Pref::Dance.Exists(0));
  EXPECT_EQ(Badge(shop), "63") << "not even the first one is marked tried before an opening";
  Open();
  EXPECT_EQ(Pref::Skins.Get(0), 1);
  EXPECT_EQ(Pref::TriedSkins.Get(0), 1);
  EXPECT_EQ(Pref::Dance.Get(0), 1);
  EXPECT_EQ(Pref::Trail.Get(0), 1);
  EXPECT_EQ(shop._SelectedTab, 0);
  EXPECT_TRUE(shop.SkinItems[31]->activeSelf());
  EXPECT_EQ(shop.SkinItemButtons[31]->color, shop.SelectedColor);
  EXPECT_EQ(shop.SkinItemButtons[0]->color, shop.UnlockedColor);
  EXPECT_TRUE(Shown(MainMenuController::Instance()->WonderWomanItems[0])) << "the props of character 31";
  // The reset stores character 0 and also changes the stand at once, without another click.
  shop.ResetSelectedCharecter();
  EXPECT_EQ(Pref::SelectedSkin.Get(), 0);
  EXPECT_TRUE(shop.SkinItems[0]->activeSelf());
}

// One scripted show and its expected outcome. The coins are the total over all videos of the case,
// on top of the 7 the test starts with.
struct VideoCase {
  const char* name;
  ScriptedRewardedVideo::Steps show;
  int videos;  // presses, each once the last one is over
  int coins;
  bool failedLine;
  // gtest finds PrintTo by argument lookup and prints the case by its name instead of dumping its
  // bytes.
  friend void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }
};

class ShopVideoTest : public ShopTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(ShopVideoTest, PaysFiftyOncePerWatchedVideo) {
  const VideoCase& c = GetParam();
  videos->ShowAs(c.show);
  Pref::TotalCoins.Set(7);
  ShopManager& shop = Enter();
  for (int i = 0; i < c.videos; ++i) {
    // Each press needs a loaded video, so the loop waits for the gate to open again. The limit of
    // 600 turns a video that never loads into a failed test instead of an endless wait.
    ASSERT_TRUE(StepUntil([] { return AdsManager::Instance()->IsRewardedAvailableToShow.load(); }, 600));
    shop.CoinRewardedVideoClicked();
    EXPECT_FALSE(AdsManager::Instance()->IsRewardedAvailableToShow) << "the gate is taken";
    shop.CoinRewardedVideoClicked();  // a second press while it shows asks for nothing
    Seconds(1);
  }
  videos->WaitIdle();
  Seconds(2);  // the burst lands and the labels refresh
  // Each round presses twice but may show once: TwoWatched makes four presses, two shows and 100
  // coins, which ends at 107.
  EXPECT_EQ(videos->Shows(), c.videos);
  EXPECT_EQ(Pref::TotalCoins.Get(), 7 + c.coins);
  EXPECT_EQ(MainMenuController::Instance()->CoinsText[0]->text, std::to_string(7 + c.coins));
  EXPECT_EQ(shop.CoinsCollect->arrived() > 0, c.coins > 0) << "the coins fly in only when paid";
  EXPECT_EQ(Logger::CapturedContains("Failed callbak here"), c.failedLine);
}

using Ev = RewardedEvent;
using St = ScriptedRewardedVideo::Step;
// RewardRaisedTwice gets the earned event twice within one show and must still pay 50, not 100.
// The names become part of the test names, so they have to be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ShopVideoTest,
    ::testing::Values(VideoCase{"Watched", ScriptedRewardedVideo::DefaultShow(), 1, 50, false},
                      VideoCase{"TwoWatched", ScriptedRewardedVideo::DefaultShow(), 2, 100, false},
                      VideoCase{"ClosedEarly", {St{Ev::Opened}, St{Ev::Closed}}, 1, 0, false},
                      VideoCase{"RewardRaisedTwice",
                                {St{Ev::Opened}, St{Ev::Earned}, St{Ev::Earned}, St{Ev::Closed}},
                                1,
                                50,
                                false},
                      VideoCase{"FailedToShow", {St{Ev::FailedToShow}}, 1, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopTest, NoVideoReadyAsksForNothing) {
  // Set before Enter, so that a load begun while the menu comes up fails too.
  videos->FailLoads(1000);
  ShopManager& shop = Enter();
  Seconds(1);
  shop.CoinRewardedVideoClicked();
  Seconds(1);
  EXPECT_EQ(videos->Shows(), 0);
  EXPECT_EQ(Pref::TotalCoins.Get(), 0);
}

}  // namespace
}  // namespace wobble
