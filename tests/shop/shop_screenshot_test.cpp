// The shop drawn for real: each tab with an item picked, the stand turned by a drag, a dance playing on the
// menu character, and the UI of a full tab in one draw call beside the stand's world batches. Set
// WOBBLE_SCREENSHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menu/menu_screenshot_fixture.hpp"

#include "core/prefs_keys.hpp"
#include "devtools/ui_taps.hpp"
#include "flow/transition_canvas.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/input/input.hpp"
#include "platform/render/renderer.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "shop/shop_manager.hpp"

namespace wobble {
namespace {

class ShopScreenshotTest : public MenuScreenshotFixture {
 protected:
  ShopManager& OpenShop() {
    EnsureTransitionCanvas();
    IdleLevelManager(100);
    SceneManager::LoadScene("_MainMenu");
    Frames(60);
    Press("Shop");
    Frames(30);
    return *ShopManager::Instance();
  }
  void Press(const char* objectName) {
    ui::Button* b = ShownButtonNamed(objectName);
    ASSERT_TRUE(b) << objectName;
    Tap(*b);
    Frames(2);
  }
  // Picks the item and selects it, then lets the tab settle.
  void Pick(const char* tab, const std::string& item) {
    Press(tab);
    Frames(40);  // the strip's slide
    Press(item.c_str());
    Press("SelectButton");
    Frames(30);
  }
};

TEST_F(ShopScreenshotTest, EachTabWithAnItemSelectedAndTheStandBesideIt) {
  ShopManager& shop = OpenShop();
  Pick("CHARACTERS", "Skin7");
  Picture characters = Shot("shop-characters.png");
  EXPECT_EQ(Pref::SelectedSkin.Get(), 7);
  // The item panel on the left in white, the stand's yellow turntable on the right of the middle.
  EXPECT_GT(characters.Share(0.12f, 0.3f, 0.5f, 0.9f, 237, 237, 247, 20), 0.3) << "the cells";
  EXPECT_GT(characters.Share(0.52f, 0.72f, 0.7f, 0.9f, 255, 199, 41, 60), 0.08) << "the turntable";
  const RenderStats& full = Renderer::LastFrame();
  EXPECT_LE(full.drawCallsUi, 5) << "a full tab of the shop";
  EXPECT_GT(full.drawCallsWorld, 0) << "the stand is drawn by the world pass";
  std::printf("shop frame: %d UI draw calls, %d world draw calls\n", full.drawCallsUi, full.drawCallsWorld);

  Pick("DANCES", "Dance9");
  Frames(45);  // into the dance
  Shot("shop-dances.png");
  EXPECT_EQ(Pref::SelectedDance.Get(), 9);

  Pick("TRAILS", "Trail2");
  Frames(40);
  Picture trails = Shot("shop-trails.png");
  EXPECT_EQ(Pref::SelectedTrail.Get(), 2);
  EXPECT_FALSE(shop.ShopCharecter->activeSelf()) << "the trails tab shows the trail alone";

  Pick("REWARDS", "Skin45");
  Shot("shop-rewards.png");
  EXPECT_EQ(Pref::SelectedSkin.Get(), 45);

  // A hero, low in the first list: the wheel brings it up, and the stand shows the hero model.
  Press("CHARACTERS");
  Frames(40);
  SceneObject* hero = shop.SkinItemButtons[32]->gameObject();
  const Vec2 list = hero->parent()->parent()->GetComponent<ui::RectTransform>()->worldRect().center();
  for (int i = 0; i < 8; ++i) {
    ui::EventSystem::InjectScroll(list, Vec2(0, -1));
    Frames(1);
  }
  Frames(10);
  Press("Skin32");
  Press("SelectButton");
  Frames(20);
  Shot("shop-hero.png");
  EXPECT_TRUE(shop.ShopCharecter->transform().GetChild(1)->gameObject()->activeSelf()) << "the hero model";
  EXPECT_EQ(Pref::SelectedSkin.Get(), 32);
}

TEST_F(ShopScreenshotTest, ADragTurnsTheStand) {
  ShopManager& shop = OpenShop();
  Frames(30);  // the panel settled before the picture
  const Quat before = shop.StandTrans->transform().rotation();
  // Pressed beside the stand and held 300 pixels to the left of the press.
  const Vec2 at{720, 200};
  Input::InjectPointer({PointerEventType::Down, Pointer::kMouseId, at, true});
  Frames(2);
  Input::InjectPointer({PointerEventType::Move, Pointer::kMouseId, at - Vec2(300, 0), true});
  Frames(20);
  Picture turning = Shot("shop-stand-turning.png");
  EXPECT_GT(turning.Share(0.12f, 0.3f, 0.5f, 0.9f, 237, 237, 247, 20), 0.3) << "the shop's cells beside it";
  Input::InjectPointer({PointerEventType::Up, Pointer::kMouseId, at - Vec2(300, 0), true});
  Frames(2);
  const float turned =
      glm::degrees(glm::angle(glm::inverse(before) * shop.StandTrans->transform().rotation()));
  EXPECT_GT(turned, 30) << "about 300 degrees a second while held";
}

}  // namespace
}  // namespace wobble
