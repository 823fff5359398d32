// The strip's layout while a finger holds it dragged, at two window sizes: which box is the middle one,
// every box's size from its distance to the middle, the boxes edge to edge with the gap around the middle
// one, the background line over the middle box's neighbourhood, and the snap of the drag's end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pass/pass_fixture.hpp"

#include "pass/mover_rp.hpp"
#include "pass/rp_item.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble {
namespace {

struct DragCase {
  Vec2 screen;
  int from;    // the box on the middle before the drag
  float drag;  // canvas units, + to the right
  int middle;  // the middle box's strip index while held
};

std::string CaseName(const ::testing::TestParamInfo<DragCase>& info) {
  const DragCase& c = info.param;
  const std::string d = c.drag < 0 ? "left" + std::to_string(static_cast<int>(-c.drag))
                                   : "right" + std::to_string(static_cast<int>(c.drag));
  return std::to_string(static_cast<int>(c.screen.x)) + "x" + std::to_string(static_cast<int>(c.screen.y)) +
         "_from" + std::to_string(c.from) + "_" + d;
}

class StripLayoutTest : public PassTrackTest, public ::testing::WithParamInterface<DragCase> {
 protected:
  void SetUp() override {
    PassTrackTest::SetUp();
    screenBefore_ = ui::UiSystem::ScreenSize();
    ui::UiSystem::SetScreenSize(GetParam().screen);
  }
  void TearDown() override {
    ui::UiSystem::SetScreenSize(screenBefore_);
    PassTrackTest::TearDown();
  }
  Vec2 screenBefore_{0};
};

TEST_P(StripLayoutTest, HeldBoxesFollowTheSizeAndSpacingRulesAndTheEndSnapsTheBiggestToTheMiddle) {
  const DragCase& c = GetParam();
  MoverRp& track = OpenTrack();
  const float scale = track.content->canvas()->scaleFactor();
  const int count = static_cast<int>(track.rpItems.size());
  ASSERT_GE(count, 12);
  track.SnapToIndex(c.from);
  Frames(20);

  DragBy(track, c.drag * scale);
  Frames(20);  // held still: the sizes settle

  // The middle box: the first with the largest scale, and the one the detail panel shows.
  std::vector<float> scales;
  for (const Ref<RpItem>& box : track.rpItems) scales.push_back(box->rectTrans->transform().localScale().x);
  const int m = PassRules::FirstLargest(scales);
  EXPECT_EQ(m, c.middle);
  EXPECT_EQ(track.lastMainIndex, m);
  const Vec2 middle = TrackCentre(track);
  for (int i = 0; i < count; ++i)
    EXPECT_LE(std::fabs(OnScreen(*track.rpItems[m]).center().x - middle.x),
              std::fabs(OnScreen(*track.rpItems[i]).center().x - middle.x) + 0.5f)
        << "the middle box is the nearest to the middle, box " << i;
  EXPECT_EQ(track.itemNameText->text, track.rpItems[m]->name);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(track.rpItems[i]->outline->activeSelf(), i == m)
        << "only the middle box is outlined, box " << i;

  // Each box's size is the curve at its distance from the track's middle, within the size bounds.
  for (int i = 0; i < count; ++i) {
    const float fromMiddle = (OnScreen(*track.rpItems[i]).center().x - middle.x) / scale;
    const float expected =
        PassRules::BoxScale(fromMiddle, track.sidePointX, track.curve, track.minSize, track.maxSize);
    EXPECT_NEAR(scales[i], expected, 0.004f) << "box " << i << " at " << fromMiddle;
    EXPECT_NEAR(OnScreen(*track.rpItems[i]).width, 230 * scale * scales[i], 1.0f) << "box " << i;
    EXPECT_GE(scales[i], track.minSize - 1e-4f);
  }

  // Edge to edge: one gap between neighbours, in screen pixels, all along the strip.
  for (int j = 1; j < count; ++j) {
    const ui::Rect a = OnScreen(*track.rpItems[j - 1]), b = OnScreen(*track.rpItems[j]);
    EXPECT_NEAR(b.x - (a.x + a.width), track.boxesGap * scale, 1.0f)
        << "between boxes " << j - 1 << ", " << j;
    EXPECT_NEAR(b.center().y, a.center().y, 1.0f);
  }

  // The line spans the middle box's neighbours, fewer near the strip's ends.
  const int a = std::max(m - track.indexOffset, 0), b = std::min(m + track.indexOffset, count - 1);
  const ui::Rect line = track.bgLine->worldRect();
  EXPECT_NEAR(line.x, OnScreen(*track.rpItems[a]).center().x, 1.0f);
  EXPECT_NEAR(line.x + line.width, OnScreen(*track.rpItems[b]).center().x, 1.0f);

  // The drag's end puts the biggest box on the middle at once, and it stays there.
  Release();
  EXPECT_NEAR(OnScreen(*track.rpItems[m]).center().x, middle.x, 1.0f) << "snapped within the release";
  Frames(20);
  EXPECT_NEAR(OnScreen(*track.rpItems[m]).center().x, middle.x, 1.0f);
  EXPECT_EQ(track.lastMainIndex, m);
  EXPECT_NEAR(track.rpItems[m]->rectTrans->transform().localScale().x, track.maxSize, 1e-3f);
}

const Vec2 kSixteenNine{1280, 720}, kUltraWide{2560, 1080};

INSTANTIATE_TEST_SUITE_P(
    Drags, StripLayoutTest,
    ::testing::Values(DragCase{kSixteenNine, 0, 0, 0}, DragCase{kSixteenNine, 0, -100, 0},
                      DragCase{kSixteenNine, 0, -220, 1}, DragCase{kSixteenNine, 0, -700, 3},
                      DragCase{kSixteenNine, 0, -2300, 9}, DragCase{kSixteenNine, 0, 400, 0},
                      DragCase{kSixteenNine, 0, -20000, 19}, DragCase{kSixteenNine, 10, 700, 7},
                      DragCase{kUltraWide, 0, -100, 0}, DragCase{kUltraWide, 0, -220, 1},
                      DragCase{kUltraWide, 0, -700, 3}, DragCase{kUltraWide, 0, -2300, 9},
                      DragCase{kUltraWide, 0, -20000, 19}, DragCase{kUltraWide, 10, 700, 7},
                      DragCase{kUltraWide, 19, 300, 18}),
    CaseName);

}  // namespace
}  // namespace wobble
