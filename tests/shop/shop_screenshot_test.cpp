// The shop drawn for real: each tab with an item picked, the stand turned by a drag, a dance playing on the
// menu character, and the UI of a full tab in one draw call beside the stand's world batches. Set
// WOBBLE_SCREENSHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
#include "shop/dance_previews.hpp"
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

// The pixels of a UI rectangle (screen pixels, origin bottom-left) in a picture (rows from the top).
std::vector<const unsigned char*> PixelsOf(const Picture& p, const ui::Rect& r) {
  std::vector<const unsigned char*> out;
  for (int y = static_cast<int>(r.y) + 1; y < static_cast<int>(r.y + r.height) - 1; ++y)
    for (int x = static_cast<int>(r.x) + 1; x < static_cast<int>(r.x + r.width) - 1; ++x)
      if (x >= 0 && y >= 0 && x < p.width && y < p.height)
        out.push_back(&p.rgba[(static_cast<size_t>(p.height - 1 - y) * p.width + x) * 4]);
  return out;
}

int Off(const unsigned char* a, const unsigned char* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

TEST_F(ShopScreenshotTest, TheDanceCellsShowTheirDancesLive) {
  ShopManager& shop = OpenShop();
  Pick("CHARACTERS", "Skin4");  // the figures wear it
  Pick("DANCES", "Dance9");
  Frames(30);
  Picture now = Shot("shop-dance-cells.png");
  const RenderStats& frame = Renderer::LastFrame();
  EXPECT_LE(frame.drawCallsUi, 5) << "the dance tab with its figures, beside the stand";
  EXPECT_EQ(frame.views, 1) << "one picture for all the figures";
  std::printf("shop dance tab frame: %d UI draw calls, %d world draw calls (with the figures' picture)\n",
              frame.drawCallsUi, frame.drawCallsWorld);
  Frames(12);
  Picture later = Shot("shop-dance-cells-later.png");
  auto* previews = shop.TabsContents[1]->GetComponent<DancePreviews>();
  ASSERT_TRUE(previews);
  // The first row of cells is in view: each image holds a figure in several colours over the cell, and
  // the figure has moved a fifth of a second later.
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE("dance " + std::to_string(d));
    ASSERT_TRUE(previews->Cells[d]);
    const ui::Rect r = previews->Cells[d]->rectTransform()->worldRect();
    const auto a = PixelsOf(now, r), b = PixelsOf(later, r);
    ASSERT_GT(a.size(), 400u);
    ASSERT_EQ(a.size(), b.size());
    const unsigned char* corner = a.front();  // the cell's own colour shows round the figure
    size_t figure = 0, moved = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      figure += Off(a[i], corner) > 40;
      moved += Off(a[i], b[i]) > 24;
    }
    EXPECT_GT(figure, a.size() / 10) << "a figure, not a flat fill";
    EXPECT_LT(figure, a.size() * 9 / 10);
    EXPECT_GT(moved, a.size() / 100) << "it dances";
  }
}

}  // namespace
}  // namespace wobble
