// The builders and the sample screen made from them, and the on-screen controls drawn where the input
// layer has them, leaving fingers that land on UI elements to the UI.
#include <gtest/gtest.h>

#include <string>

#include "platform/input/input.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/scene/objects.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/text_field.hpp"
#include "platform/ui/touch_controls_view.hpp"
#include "platform/ui/ui_builder.hpp"
#include "ui_fixture.hpp"

namespace wobble::ui {
namespace {

// Makes UI through the builder functions, drives it with injected pointer and text events or
// stepped frames, and checks the resulting rectangles, values and draw lists. Expected coordinates
// are pixels on a 1920 by 1080 screen with y pointing up. The touch controls belong to Input and
// outlive a test, so TearDown switches them off and drops their blocker before the base fixture
// tears down; otherwise the next test would start with them on.
class UiBuilderTest : public testing::UiTest {
 protected:
  void TearDown() override {
    Input::touchControls().SetEnabled(false);
    Input::touchControls().SetBlocker(nullptr);
    testing::UiTest::TearDown();
  }
};

TEST_F(UiBuilderTest, PlacesFollowTheirPresets) {
  SceneObject* canvas = ui::MakeCanvas("Hud");
  // A corner preset measures from the parent's corner to the same corner of the element: the right
  // edge lands at 1920 - 20 = 1900 and the top edge at 1080 - 20 = 1060.
  RectTransform* corner =
      MakeElement(&canvas->transform(), "Corner", {{-20, -20}, {100, 60}, AnchorPreset::TopRight});
  UiSystem::UpdateLayout();
  const Rect r = corner->worldRect();
  EXPECT_NEAR(r.x + r.width, 1900, 1e-3);
  EXPECT_NEAR(r.y + r.height, 1060, 1e-3);
  RectTransform* fill = MakeElement(&canvas->transform(), "Fill", {{0, 0}, {0, 0}, AnchorPreset::Stretch});
  EXPECT_EQ(fill->size(), Vec2(1920, 1080));
  // StretchHorizontal takes the width from the parent, so the 300 has no effect, while the 80
  // stays as the height.
  RectTransform* band =
      MakeElement(&canvas->transform(), "Band", {{0, 0}, {300, 80}, AnchorPreset::StretchHorizontal});
  EXPECT_EQ(band->size(), Vec2(1920, 80));
}

TEST_F(UiBuilderTest, BuiltWidgetsWork) {
  SceneObject* canvas = ui::MakeCanvas("Hud");
  Transform* c = &canvas->transform();
  int clicks = 0;
  MakeButton(c, "Play", {{0, 0}, {300, 120}}, "PLAY", Palette::kGreen, "play")->onClick.AddListener([&] {
    ++clicks;
  });
  // Without a preset a place is relative to the screen centre, so (960, 540) is the button's
  // middle. Press and release together make one click.
  EventSystem::InjectPointer(PointerAction::Down, {960, 540});
  EventSystem::InjectPointer(PointerAction::Up, {960, 540});
  EXPECT_EQ(clicks, 1);

  Slider* slider = MakeSlider(c, "Volume", {{0, 300}, {400, 40}}, Palette::kBlue, 0.2f);
  EXPECT_FLOAT_EQ(slider->value(), 0.2f);
  // The handle area is inset by half the track's height at each end.
  EventSystem::InjectPointer(PointerAction::Down, {960, 840});
  // The 400 wide track spans 760 to 1160; less 20 at each end the handle runs from 780 to 1140,
  // and 960 is halfway.
  EXPECT_NEAR(slider->value(), 0.5f, 1e-4);
  EventSystem::InjectPointer(PointerAction::Up, {960, 840});

  TextField* field = MakeTextField(c, "Name", {{0, -300}, {600, 90}}, "Your name", 12);
  EventSystem::InjectPointer(PointerAction::Down, {960, 240});
  EventSystem::InjectPointer(PointerAction::Up, {960, 240});
  EXPECT_TRUE(field->isFocused());
  EventSystem::InjectText("ABCDEFGHIJKLMNOP");
  // Sixteen letters go in and the limit of 12 keeps those up to L.
  EXPECT_EQ(field->text(), "ABCDEFGHIJKL");
}

TEST_F(UiBuilderTest, TheSampleScreenFindsEveryPictureItUses) {
  SceneObject* screen = BuildUiShowcase();
  ASSERT_NE(screen, nullptr);
  DrawList list;
  UiSystem::BuildDrawList(list);
  EXPECT_GT(list.graphics, 30);
  EXPECT_EQ(list.batches.size(), 1u);
  // Read after drawing, so that complaints raised while building the draw list count too.
  for (const auto& line : Logger::Captured()) ADD_FAILURE() << line;  // no missing sprite, no other complaint
}

TEST_F(UiBuilderTest, TheBenchScreenHasTheGraphicsAskedForInOneBatch) {
  for (int count : {200, 37, 1}) {
    SceneObject* screen = BuildUiBenchScreen(count);
    DrawList list;
    UiSystem::BuildDrawList(list);
    EXPECT_EQ(list.graphics, count);
    EXPECT_EQ(list.batches.size(), 1u);
    // The draw list covers the whole UI, so a screen left standing would add to the next count:
    // 200 + 37 instead of 37.
    DestroyImmediate(screen);
  }
}

TEST_F(UiBuilderTest, TouchControlsAreDrawnWhereTheInputLayerHasThem) {
  TouchControls& controls = Input::touchControls();
  controls.SetEnabled(true);
  SceneObject* canvas = ui::MakeCanvas("Controls");
  auto* view = MakeElement(&canvas->transform(), "View", {{0, 0}, {0, 0}, AnchorPreset::Stretch})
                   ->gameObject()
                   ->AddComponent<TouchControlsView>();
  controls.SetScreenSize({1920, 1080});
  app.Step(1.0f / 60);  // placed after the updates
  UiSystem::UpdateLayout();
  // ASSERT macros need a function returning void, so a missing child is reported with EXPECT and
  // answered with an empty rectangle, which avoids dereferencing null.
  auto rectOf = [&](const char* path) {
    Transform* t = view->gameObject()->transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject()->GetComponent<RectTransform>()->worldRect() : Rect{};
  };
  const Rect ring = rectOf("StickRing");
  EXPECT_NEAR(ring.center().x, controls.stickCenterPixels().x, 0.5f);
  EXPECT_NEAR(ring.center().y, controls.stickCenterPixels().y, 0.5f);
  EXPECT_NEAR(ring.width, controls.stickRadiusPixels() * 2, 0.5f);
  const PixelRect jump = controls.ButtonRect(TouchControls::Button::Jump);
  const Rect drawn = rectOf("Jump");
  EXPECT_NEAR(drawn.center().x, jump.center().x, 0.5f);
  EXPECT_NEAR(drawn.width, jump.width, 0.5f);
  // Hidden with the controls.
  controls.SetEnabled(false);
  // Refresh applies the change without stepping a frame. The hidden child still exists, so Find
  // returns it.
  view->Refresh();
  EXPECT_FALSE(view->gameObject()->transform().Find("Jump")->gameObject()->activeSelf());
}

TEST_F(UiBuilderTest, AFingerOnAUiElementIsLeftToTheUi) {
  TouchControls& controls = Input::touchControls();
  controls.SetEnabled(true);
  controls.SetScreenSize({1920, 1080});
  SceneObject* canvas = ui::MakeCanvas("Hud");
  MakeElement(&canvas->transform(), "View", {{0, 0}, {0, 0}, AnchorPreset::Stretch})
      ->gameObject()
      ->AddComponent<TouchControlsView>();
  int clicks = 0;
  // A pause button in the stick's half of the screen.
  MakeButton(&canvas->transform(), "Pause", {{100, -100}, {120, 120}, AnchorPreset::TopLeft}, "",
             Palette::kBlue, "pause")
      ->onClick.AddListener([&] { ++clicks; });
  app.Step(1.0f / 60);
  std::vector<Pointer> fingers(1);
  fingers[0].id = 1;
  fingers[0].isMouse = false;
  fingers[0].phase = PointerPhase::Began;
  // The preset puts the button's top left corner at (100, 980), so it covers x 100 to 220 and y
  // 860 to 980.
  fingers[0].position = fingers[0].pressPosition = {160, 920};  // on the button
  controls.Update(fingers, {1920, 1080});
  EXPECT_FALSE(controls.stickActive());
  EXPECT_FALSE(controls.OwnsPointer(1));
  fingers[0].id = 2;
  fingers[0].position = fingers[0].pressPosition = {300, 300};  // open ground on the left
  controls.Update(fingers, {1920, 1080});
  EXPECT_TRUE(controls.stickActive());
  // The fingers were handed straight to the controls, not injected as UI events, so turning one
  // away must not click the button.
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace wobble::ui
