// What a player sees of the menu, drawn for real: the map with a won level's crown, the tournament's
// gathering count on the overlay, the round reveal and the tap-to-start panel over it, and the settings
// column with the sound switched off. Set WOBBLE_SCREENSHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "menu/menu_screenshot_fixture.hpp"

#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "flow/transition_canvas.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"

namespace wobble {
namespace {

class MenuScreenshotTest : public MenuScreenshotFixture {
 protected:
  MainMenuController& Enter() {
    EnsureTransitionCanvas();
    IdleLevelManager(100);
    SceneManager::LoadScene("_MainMenu");
    Frames(60);
    return *MainMenuController::Instance();
  }
  static bool Shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }
};

TEST_F(MenuScreenshotTest, TheMapAndTheSettingsColumn) {
  Pref::Level.Set(0, 1);  // the first level won: its crown is gold
  MainMenuController& mc = Enter();
  mc.SoundToggle();
  Frames(10);
  Picture map = Shot("menu-map.png");
  EXPECT_GT(map.Share(0.1f, 0.25f, 0.5f, 0.85f, 246, 246, 250, 20), 0.45) << "the map's white cards";
  EXPECT_GT(map.Share(0.7f, 0.25f, 0.88f, 0.45f, 255, 199, 41, 50), 0.5) << "the yellow tournament button";
  EXPECT_GT(map.Share(0.92f, 0.25f, 0.98f, 0.8f, 255, 255, 255, 20), 0.2) << "the settings column's buttons";
  EXPECT_EQ(mc.SoundOnOffImage->sprite, mc.SoundOffSprite);
}

TEST_F(MenuScreenshotTest, ATournamentGathersRevealsItsRoundAndWaitsForTheTap) {
  Pref::TotalCrowns.Set(2);
  MainMenuController& mc = Enter();
  mc.TournamentPlayClicked(0);
  TransitionCanvas* tc = TransitionCanvas::Instance();
  auto counted = [tc] {
    const int n = tc->PlayersCountText ? std::atoi(tc->PlayersCountText->text.c_str()) : 0;
    return n >= 8 && n < 20;  // half-way through the gathering
  };
  ASSERT_TRUE(StepUntil(counted));
  Picture gathering = Shot("menu-gathering.png");
  EXPECT_GT(gathering.Share(0.33f, 0.35f, 0.67f, 0.65f, 33, 31, 56, 30), 0.4) << "the dark gathering card";
  EXPECT_GT(gathering.Share(0.4f, 0.45f, 0.6f, 0.6f, 255, 255, 255, 40), 0.08) << "its count in white";

  ASSERT_TRUE(StepUntil([&] { return Shown(mc.AddedScreens[3]) && tc->coverAlpha() == 0; }));
  Frames(20);
  Picture reveal = Shot("menu-reveal.png");
  EXPECT_FALSE(mc.LevelNameText->text.empty());
  EXPECT_GT(reveal.Share(0.2f, 0.55f, 0.8f, 0.72f, 255, 199, 41, 60), 0.05) << "the round's name in yellow";

  ASSERT_TRUE(StepUntil([&] { return Shown(mc.TapToStartPanel); }, 600));
  Frames(30);
  Picture tap = Shot("menu-tap-to-start.png");
  // The reveal's purple, bright in its own picture, is dimmed under the panel.
  EXPECT_GT(reveal.Share(0.05f, 0.15f, 0.25f, 0.5f, 76, 61, 158, 20), 0.8);
  EXPECT_LT(tap.Share(0.05f, 0.15f, 0.25f, 0.5f, 76, 61, 158, 20), 0.1)
      << "the panel dims what lies under it";
}

}  // namespace
}  // namespace wobble
