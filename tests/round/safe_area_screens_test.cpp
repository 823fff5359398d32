// The screens a phone shows keep every button and the on-screen controls out of its notch and bars (the
// safe-area insets that `--safe-area` sets): the round's HUD in play, its pause screen and the main menu, on
// two landscape phones: a notch and home bar on the left and bottom, a status bar and three-button
// navigation bar on the top and right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.hpp"

#include "flow/transition_canvas.hpp"
#include "platform/input/input.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/render/window.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/safe_area.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_system.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

struct Phone {
  const char* name;
  int width, height;
  ui::SafeInsets insets;
  friend void PrintTo(const Phone& p, std::ostream* os) { *os << p.name; }
};

class SafeAreaScreensTest : public GameTest, public ::testing::WithParamInterface<Phone> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    const Phone& p = GetParam();
    headless_ = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    input_ = Input::screenSize();
    Screen::SetHeadlessSize(p.width, p.height);
    Input::SetScreenSize({static_cast<float>(p.width), static_cast<float>(p.height)});
    ui::SafeArea::SetInsets(p.insets);
  }
  void TearDown() override {
    ui::SafeArea::SetInsets({});
    Input::touchControls().SetSafeInsets(0, 0, 0, 0);
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    Screen::SetHeadlessSize(static_cast<int>(headless_.x), static_cast<int>(headless_.y));
    Input::SetScreenSize(input_);
    GameTest::TearDown();
  }

  // Every button a finger could reach now, and the on-screen controls when they show, lie inside the safe
  // area. Returns how many were checked.
  int ExpectAllInside(const std::string& screen) {
    const Phone& p = GetParam();
    const ui::SafeInsets i = p.insets;
    const float x0 = i.left - 0.5f, y0 = i.bottom - 0.5f;
    const float x1 = p.width - i.right + 0.5f, y1 = p.height - i.top + 0.5f;
    auto inside = [&](float x, float y, float w, float h) {
      return x >= x0 && y >= y0 && x + w <= x1 && y + h <= y1;
    };
    int checked = 0;
    for (ui::Selectable* s : FindObjectsOfType<ui::Selectable>()) {
      if (!s->enabled() || !s->gameObject()->activeInHierarchy() || !s->IsInteractable()) continue;
      auto* rt = s->GetComponent<ui::RectTransform>();
      if (!rt) continue;
      const auto r = rt->worldRect();
      EXPECT_TRUE(inside(r.x, r.y, r.width, r.height))
          << screen << ": " << s->gameObject()->name() << " at " << r.x << "," << r.y << " " << r.width << "x"
          << r.height;
      ++checked;
    }
    const TouchControls& controls = Input::touchControls();
    if (controls.enabled()) {
      for (TouchControls::Button b :
           {TouchControls::Button::Jump, TouchControls::Button::Grab, TouchControls::Button::Dive}) {
        const PixelRect r = controls.ButtonRect(b);
        EXPECT_TRUE(inside(r.x, r.y, r.width, r.height))
            << screen << ": the " << TouchControls::AxisName(b) << " button";
        ++checked;
      }
      const Vec2 c = controls.stickCenterPixels();
      const float radius = controls.stickRadiusPixels();
      EXPECT_TRUE(inside(c.x - radius, c.y - radius, 2 * radius, 2 * radius))
          << screen << ": the stick's ring";
    }
    return checked;
  }

 private:
  Vec2 headless_{0}, input_{0};
};

TEST_P(SafeAreaScreensTest, TheRoundsHudAndPauseScreenKeepOutOfTheNotch) {
  GameController& gc = LoadLevel("Test-Level");
  gc.StartCounting();
  Seconds(2.5f);
  ASSERT_TRUE(gc.IsGameStarted);
  EXPECT_GE(ExpectAllInside("the HUD"), 4);
  gc.GamePause();
  Frames(2);
  EXPECT_GE(ExpectAllInside("the pause screen"), 2);
}

TEST_P(SafeAreaScreensTest, TheMainMenuKeepsOutOfTheNotch) {
  EnsureTransitionCanvas();
  IdleLevelManager(100);
  SceneManager::LoadScene("_MainMenu");
  Frames(30);
  ASSERT_EQ(SceneManager::GetActiveScene().name(), "_MainMenu");
  EXPECT_GE(ExpectAllInside("the main menu"), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Phones, SafeAreaScreensTest,
    ::testing::Values(Phone{"NotchLeft", 2520, 1080, {.left = 132, .bottom = 63, .right = 0, .top = 0}},
                      Phone{"NavBarRight", 2400, 1080, {.left = 0, .bottom = 0, .right = 144, .top = 48}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
