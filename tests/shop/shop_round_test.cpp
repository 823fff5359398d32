// What the player picks in the shop is what he wears and does next: a character, a dance and a trail are
// picked through the shop's buttons, a map level is played by the round autoplayer, and the round's
// player wears that look and trail while the results podium plays that dance on his stand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menu_fixture.hpp"

#include "characters/id_card.hpp"
#include "characters/positional_dance_trigger.hpp"
#include "characters/skins.hpp"
#include "characters/velk_controller.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "devtools/autoplay.hpp"
#include "devtools/ui_taps.hpp"
#include "flow/transition_canvas.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "results/result_manager.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

class ShopRoundTest : public MenuSceneTest {
 protected:
  ShopRoundTest() { randomSeed = 7; }
  void TearDown() override {
    Autoplay::DetachFromGameplayScenes();
    MenuSceneTest::TearDown();
  }
  // A press on the shown button of this name, once it is there.
  void Press(const std::string& name) {
    ASSERT_TRUE(StepUntil([&] { return ShownButtonNamed(name) != nullptr; }, 300)) << name;
    Tap(*ShownButtonNamed(name));
    Frames(2);
  }
  void Pick(const char* tab, const std::string& item) {
    Press(tab);
    Seconds(0.6f);  // the strip slides to the tab
    Press(item);
    Press("SelectButton");
  }
};

TEST_F(ShopRoundTest, ThePickedCharacterTrailAndDanceAreTheNextRounds) {
  EnterMenu(20);  // easy bots
  Press("Shop");
  Pick("CHARACTERS", "Skin17");
  Pick("DANCES", "Dance9");
  Pick("TRAILS", "Trail3");
  Press("CloseShop");
  EXPECT_EQ(Pref::SelectedSkin.Get(), 17);
  EXPECT_EQ(Pref::SelectedDance.Get(), 9);
  EXPECT_EQ(Pref::SelectedTrail.Get(), 3);

  // The first map level, played until the player qualifies (a few tries at most): every try wears the picks,
  // and the podium of the qualifying one dances the picked dance.
  Autoplay::AttachToGameplayScenes(false, 1);
  bool qualified = false;
  for (int attempt = 0; attempt < 4 && !qualified; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    if (attempt > 0) EnterMenu(20);
    Press("MapSlot0");
    ASSERT_TRUE(StepUntil([] { return LoadedRound() && LoadedRound()->_Player; }, 3000));
    GameController& gc = *LoadedRound();
    Frames(5);
    auto* card = gc._Player->GetComponent<IdCard>();
    ASSERT_TRUE(card && card->_info);
    EXPECT_EQ(card->_info->_SkinId, 17);
    for (int i = 0; i < static_cast<int>(card->Skins.size()); ++i)
      if (card->Skins[i]) EXPECT_EQ(card->Skins[i]->activeSelf(), i == 17) << "look " << i;
    auto* look = gc._Player->GetComponent<CharacterLook>();
    ASSERT_TRUE(look);
    for (int t = 0; t < static_cast<int>(look->Trails.size()); ++t)
      EXPECT_EQ(look->Trails[t] && look->Trails[t]->activeSelf(), t == 3) << "trail " << t;
    ASSERT_TRUE(StepUntil([&] { return gc.IsGameComplete || gc.IsGameOver; }, 60 * 240));
    qualified = gc.IsGameComplete;
  }
  ASSERT_TRUE(qualified) << "the autoplayer qualifies in a few tries";

  ASSERT_TRUE(StepUntil(
      [] {
        if (ui::Button* b = ShownButton("CONTINUE")) Tap(*b);
        return ResultManager::Instance() != nullptr;
      },
      60 * 30));
  ResultManager& rm = *ResultManager::Instance();
  const PlayerInfoRef player = LevelManager::Instance()->AllPlayersInfo[0];
  // The player's stand, once the podium has dressed it, dances the picked dance in the picked look.
  SceneObject* mine = nullptr;
  ASSERT_TRUE(StepUntil(
      [&] {
        for (const Ref<SceneObject>& s : rm.PositionalCharecters)
          if (s && s->GetComponent<IdCard>()->_info == player) mine = s.get();
        return mine != nullptr;
      },
      60 * 10));
  Seconds(0.5f);
  EXPECT_EQ(mine->GetComponent<PositionalDanceTrigger>()->danceIndex(), 9);
  EXPECT_TRUE(mine->GetComponent<IdCard>()->Skins[17]->activeSelf());
}

}  // namespace
}  // namespace wobble
