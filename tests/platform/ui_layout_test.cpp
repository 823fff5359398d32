// Canvas scaling and rectangle layout: anchors follow the screen's edges at every window size, the pivot
// places the element, and the anchored position follows moves of the Transform made by others.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/safe_area.hpp"
#include "platform/ui/ui_system.hpp"
#include "ui_fixture.hpp"

namespace wobble::ui {
namespace {

using testing::UiTest;

// The tolerance is a hundredth of a pixel, enough for the float rounding that scaling brings.
// EXPECT instead of ASSERT, so one failure shows all the sides that are off.
void ExpectRect(const Rect& actual, const Rect& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
  EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
  EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

TEST(UiCanvasScaleTest, MatchBlendsTheRatiosAndExpandFitsTheWholeReference) {
  const Vec2 ref(1920, 1080);
  EXPECT_FLOAT_EQ(ScaleFactorFor({1920, 1080}, ref, 0.5f), 1);
  // Both ratios are 2/3 here, so the match value makes no difference.
  EXPECT_NEAR(ScaleFactorFor({1280, 720}, ref, 0.5f), 2.0f / 3.0f, 1e-6);
  EXPECT_NEAR(ScaleFactorFor({2560, 1080}, ref, 0.0f), 2560.0f / 1920.0f, 1e-6);
  EXPECT_NEAR(ScaleFactorFor({2560, 1080}, ref, 1.0f), 1.0f, 1e-6);
  // Halfway is the geometric mean of the two ratios: the square root of 1.333 x 1, about 1.155,
  // where a plain average would give 1.167.
  EXPECT_NEAR(ScaleFactorFor({2560, 1080}, ref, 0.5f), std::sqrt(2560.0f / 1920.0f), 1e-6);
  EXPECT_FLOAT_EQ(ScaleFactorFor({0, 0}, ref, 0.5f), 1);  // no screen yet: no scaling
  // Expand: the whole reference fits; the longer side of the screen gets the room left over.
  EXPECT_FLOAT_EQ(ExpandScaleFor({2560, 1080}, ref), 1);        // 21:9: a wider canvas
  // The smaller ratio wins: 1440 / 1920 = 0.75 against 1080 / 1080 = 1. The canvas is then 1920 x
  // 1440 units.
  EXPECT_FLOAT_EQ(ExpandScaleFor({1440, 1080}, ref), 0.75f);    // 4:3: a taller one
  EXPECT_FLOAT_EQ(ExpandScaleFor({1280, 720}, ref), 2.0f / 3);  // 16:9 at any size: the reference
  EXPECT_FLOAT_EQ(ExpandScaleFor({0, 0}, ref), 1);
}

// A stretched panel inset from the edges, a button in the top-right corner and a centred badge, laid out
// at several screen sizes.
struct ScreenCase {
  Vec2 screen;
};

// WithParamInterface and not TestWithParam, because UiTest already derives from Test and a second
// Test base would be ambiguous. The leading :: is needed too: inside wobble::ui, plain testing
// means the fixture's own namespace.
class UiAnchorTest : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(UiAnchorTest, ElementsFollowTheEdgesTheyAreAnchoredTo) {
  const Vec2 screen = GetParam().screen;
  // Replaces the 1920 x 1080 set by SetUp; TearDown puts back the size from before the test.
  UiSystem::SetScreenSize(screen);
  Canvas* canvas = MakeCanvas();

  RectTransform* panel = EnsureRectTransform(*SceneObject::Create("Panel", &canvas->transform()));
  // The order is left, bottom, right, top, as the rectangle expected below shows: it starts at
  // (20, 30) and loses 20 + 40 in width and 30 + 50 in height.
  panel->SetInsets(20, 30, 40, 50);

  RectTransform* corner = EnsureRectTransform(*SceneObject::Create("Corner", &canvas->transform()));
  corner->SetAnchorPreset(AnchorPreset::TopRight);
  // With the pivot in its own top-right corner, the offset of -10 is the gap between the button
  // and the screen's edges.
  corner->pivot = Vec2(1, 1);
  corner->sizeDelta = Vec2(200, 100);
  corner->SetAnchoredPosition({-10, -10});

  // A child of the panel, whose insets are uneven, so its centre is not the screen's. A badge
  // placed from the screen's centre would fail the check.
  RectTransform* badge = EnsureRectTransform(*SceneObject::Create("Badge", &panel->transform()));
  badge->sizeDelta = Vec2(120, 80);
  badge->SetAnchoredPosition({5, 0});

  UiSystem::UpdateLayout();
  const float s = ExpandScaleFor(screen, {1920, 1080});
  EXPECT_NEAR(canvas->scaleFactor(), s, 1e-6);
  // Expanding may add room but never takes any of the reference away. At 1080 x 1920 the scale is
  // 0.5625 and the canvas 1920 x 3413.
  EXPECT_GE(canvas->canvasSize().x, 1920 - 0.01f);
  EXPECT_GE(canvas->canvasSize().y, 1080 - 0.01f);
  const Vec2 size = canvas->canvasSize();
  EXPECT_NEAR(size.x * s, screen.x, 0.01f);
  EXPECT_NEAR(size.y * s, screen.y, 0.01f);

  // In screen pixels (origin bottom-left): insets and sizes are canvas units, so they scale.
  ExpectRect(panel->worldRect(), {20 * s, 30 * s, screen.x - 60 * s, screen.y - 80 * s}, "panel");
  // 210 is the width of 200 plus the gap of 10, and 110 is 100 plus 10. At 1280 x 720, where s is
  // 2/3, the left edge is at 1280 - 140 = 1140.
  ExpectRect(corner->worldRect(), {screen.x - 210 * s, screen.y - 110 * s, 200 * s, 100 * s}, "corner");
  const Vec2 panelCentre(20 * s + (screen.x - 60 * s) / 2, 30 * s + (screen.y - 80 * s) / 2);
  // The offset of 5 less half the width of 120 gives the left edge; half the height of 80 gives
  // the bottom.
  ExpectRect(badge->worldRect(), {panelCentre.x + (5 - 60) * s, panelCentre.y - 40 * s, 120 * s, 80 * s},
             "badge");
  // The panel's own rectangle is in canvas units, whatever the screen.
  EXPECT_NEAR(panel->rect().width, size.x - 60, 0.01f);
  EXPECT_NEAR(panel->rect().height, size.y - 80, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(UiScreens, UiAnchorTest,
                         ::testing::Values(ScreenCase{{1920, 1080}}, ScreenCase{{1280, 720}},
                                           ScreenCase{{2560, 1080}}, ScreenCase{{1440, 1080}},
                                           ScreenCase{{1080, 1920}}),
                         [](const auto& info) {
                           // GoogleTest allows letters, digits and underscores in these names and
                           // wants them unique, hence whole numbers joined by an x, such as
                           // 1280x720.
                           return std::to_string(static_cast<int>(info.param.screen.x)) + "x" +
                                  std::to_string(static_cast<int>(info.param.screen.y));
                         });

TEST_F(UiTest, ResizingTheScreenKeepsAnchoredOffsetsAndMovesElements) {
  Canvas* canvas = MakeCanvas();
  RectTransform* bottomLeft = EnsureRectTransform(*SceneObject::Create("BL", &canvas->transform()));
  bottomLeft->SetAnchorPreset(AnchorPreset::BottomLeft);
  bottomLeft->sizeDelta = Vec2(100, 100);
  bottomLeft->SetAnchoredPosition({50, 60});
  RectTransform* right = EnsureRectTransform(*SceneObject::Create("R", &canvas->transform()));
  right->SetAnchorPreset(AnchorPreset::Right);
  right->sizeDelta = Vec2(100, 100);
  right->SetAnchoredPosition({-20, 0});
  UiSystem::UpdateLayout();
  EXPECT_NEAR(bottomLeft->gameObject()->transform().position().x, 50, 0.01f);
  // The box spans 1800 to 1900: its right edge, not its centre, is 20 from the screen's edge, so
  // the preset set the pivot along with the anchors.
  EXPECT_NEAR(right->worldRect().x, 1920 - 120, 0.01f);

  UiSystem::SetScreenSize({2560, 1080});
  app.Step(1.0f / 60);  // the layout pass runs with the frame
  const float s = ExpandScaleFor({2560, 1080}, {1920, 1080});
  // The offset is what is stored; a resize recomputes the world position from it and must not
  // write back to it.
  EXPECT_EQ(bottomLeft->anchoredPosition(), Vec2(50, 60));
  EXPECT_NEAR(bottomLeft->gameObject()->transform().position().x, 50 * s, 0.01f);
  EXPECT_NEAR(bottomLeft->gameObject()->transform().position().y, 60 * s, 0.01f);
  EXPECT_NEAR(right->worldRect().x + right->worldRect().width, 2560 - 20 * s, 0.01f);
  EXPECT_NEAR(right->worldRect().center().y, 540, 0.01f);
}

// The anchor is the canvas centre, (960, 540), and the pivot's share of the 100 x 50 size is taken
// off it. Pivot (1, 0) gives 960 - 100 = 860 and 540 - 0 = 540.
TEST_F(UiTest, PivotDecidesWhichPointTheAnchoredPositionPlaces) {
  Canvas* canvas = MakeCanvas();
  const struct {
    Vec2 pivot;
    Vec2 expectedMin;
  } cases[] = {{{0, 0}, {960, 540}}, {{0.5f, 0.5f}, {910, 515}}, {{1, 1}, {860, 490}}, {{1, 0}, {860, 540}}};
  for (const auto& c : cases) {
    RectTransform* rt = EnsureRectTransform(*SceneObject::Create("E", &canvas->transform()));
    rt->pivot = c.pivot;
    rt->sizeDelta = Vec2(100, 50);
    rt->SetAnchoredPosition({0, 0});
    ExpectRect(rt->worldRect(), {c.expectedMin.x, c.expectedMin.y, 100, 50}, "pivot");
  }
}

TEST_F(UiTest, AnchoredPositionFollowsMovesOfTheTransform) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = Element(canvas, "Box", {100, 0}, {50, 50});
  Transform& t = rt->gameObject()->transform();
  EXPECT_NEAR(t.localPosition().x, 100, 1e-4);
  // A tween or game code moving the Transform moves the element.
  t.SetLocalPosition(t.localPosition() + Vec3(30, -10, 0));
  // Read before any layout pass, so the move must show in the anchored position at once: 100 + 30
  // and 0 - 10.
  EXPECT_EQ(rt->anchoredPosition(), Vec2(130, -10));
  UiSystem::UpdateLayout();
  // The layout pass must keep the move, not put the element back at the 100 it was given first.
  EXPECT_NEAR(t.localPosition().x, 130, 1e-4);
  EXPECT_NEAR(t.position().x, 960 + 130, 1e-3);
  // And a new anchored position moves the Transform at once.
  rt->SetAnchoredPosition({-40, 20});
  EXPECT_NEAR(t.position().x, 960 - 40, 1e-3);
  EXPECT_NEAR(t.position().y, 540 + 20, 1e-3);
}

TEST_F(UiTest, ScaleOfTheTransformScalesTheDrawnRectangle) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = Element(canvas, "Box", {0, 0}, {100, 40});
  // Scaling works about the pivot, here the centre: 200 x 20 around (960, 540) starts at (860,
  // 530).
  rt->gameObject()->transform().SetLocalScale(Vec3(2, 0.5f, 1));
  UiSystem::UpdateLayout();
  ExpectRect(rt->worldRect(), {860, 530, 200, 20}, "scaled");
  EXPECT_EQ(rt->size(), Vec2(100, 40));  // its own rectangle does not change
}

TEST_F(UiTest, StretchPresetsFollowTheParentAlongTheirAxis) {
  Canvas* canvas = MakeCanvas();
  RectTransform* parent = Element(canvas, "Parent", {0, 0}, {800, 400});
  RectTransform* bar = EnsureRectTransform(*SceneObject::Create("Bar", &parent->transform()));
  bar->sizeDelta = Vec2(100, 30);
  bar->SetAnchorPreset(AnchorPreset::StretchHorizontal);
  // The preset drops the 100 set before it, or the width would be 900, and keeps the 30 on the
  // axis it does not stretch.
  EXPECT_EQ(bar->size(), Vec2(800, 30));
  RectTransform* column = EnsureRectTransform(*SceneObject::Create("Column", &parent->transform()));
  column->sizeDelta = Vec2(60, 100);
  column->SetAnchorPreset(AnchorPreset::StretchVertical);
  EXPECT_EQ(column->size(), Vec2(60, 400));
  parent->sizeDelta = Vec2(1000, 500);
  // No layout pass has run since the parent grew: the size is worked out from the parent when
  // asked for.
  EXPECT_EQ(bar->size(), Vec2(1000, 30));
  EXPECT_EQ(column->size(), Vec2(60, 500));
  // Takes the final size, even on the stretched axis, where the parent's 1000 would otherwise be
  // added.
  bar->SetSize({500, 20});
  EXPECT_EQ(bar->size(), Vec2(500, 20));
}

TEST_F(UiTest, CanvasesDrawInSortOrderThenInTheOrderTheyCameUp) {
  Canvas* a = MakeCanvas(5, "A");
  Canvas* b = MakeCanvas(-1, "B");
  Canvas* c = MakeCanvas(5, "C");
  Canvas* nested = SceneObject::Create("Nested", &a->transform())->AddComponent<Canvas>();
  EXPECT_FALSE(nested->isRootCanvas());
  // B has the lowest order; A and C tie at 5 and keep the order they were made in. The nested
  // canvas is left out, since it belongs to its root.
  EXPECT_EQ(Canvas::RootCanvases(), (std::vector<Canvas*>{b, a, c}));
  a->gameObject()->SetActive(false);
  EXPECT_EQ(Canvas::RootCanvases(), (std::vector<Canvas*>{b, c}));
}

TEST_F(UiTest, ASafeAreaPanelKeepsItsChildrenOutOfTheNotchAtAnyScale) {
  struct Case {
    Vec2 screen;
    SafeInsets insets;
  };
  // Uneven insets, so mixed-up sides show. The last case asks for a negative and a NaN inset,
  // neither of which may reach the layout.
  const Case cases[] = {{{2520, 1080}, {.left = 132, .bottom = 63, .right = 0, .top = 0}},
                        {{1440, 1080}, {.left = 0, .bottom = 0, .right = 90, .top = 48}},
                        {{1920, 1080}, {.left = -5, .bottom = std::nanf(""), .right = 0, .top = 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.x);
    UiSystem::SetScreenSize(c.screen);
    SafeArea::SetInsets(c.insets);
    Canvas* canvas = MakeCanvas();
    RectTransform* safe = EnsureRectTransform(*SceneObject::Create("Safe", &canvas->transform()));
    safe->gameObject()->AddComponent<SafeAreaPanel>();
    RectTransform* corner = EnsureRectTransform(*SceneObject::Create("Corner", &safe->transform()));
    corner->SetAnchorPreset(AnchorPreset::BottomLeft);
    corner->pivot = Vec2(0, 0);
    corner->sizeDelta = Vec2(100, 100);
    // The frame lets the panel apply the insets before its rectangle is checked.
    app.Step(1.0f / 60);
    const SafeInsets i = SafeArea::Insets();  // what was kept of the insets asked for
    EXPECT_GE(i.left, 0);
    EXPECT_TRUE(std::isfinite(i.bottom) && i.bottom >= 0);
    // Insets are screen pixels, so unlike SetInsets' canvas units they are not multiplied by the
    // scale. The first case leaves 2520 - 132 = 2388 by 1080 - 63 = 1017.
    ExpectRect(safe->worldRect(),
               {i.left, i.bottom, c.screen.x - i.left - i.right, c.screen.y - i.bottom - i.top}, "safe area");
    EXPECT_NEAR(corner->worldRect().x, i.left, 0.01f);
    EXPECT_NEAR(corner->worldRect().y, i.bottom, 0.01f);
  }
  // The insets are static and the fixture's TearDown does not reset them, so they would carry over
  // into later tests.
  SafeArea::SetInsets({});
}

}  // namespace
}  // namespace wobble::ui
