// The pass track drawn for real: at rest on its first box, held mid-drag, and the detail panel's three
// kinds of preview (a turning character, a trail running its loop, an amount with its icon), each seen
// through the panel's window. Set WOBBLE_SCREENSHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <memory>

#include "screenshot_fixture.hpp"

#include "core/level_manager.hpp"
#include "flow/transition_canvas.hpp"
#include "menu/main_menu_controller.hpp"
#include "pass/mover_rp.hpp"
#include "pass/rp_item.hpp"
#include "platform/render/particles.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"

namespace wobble {
namespace {

constexpr int kWidth = 960, kHeight = 540;

class PassTrackScreenshotTest : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    if (!Open(kWidth, kHeight)) GTEST_SKIP() << "no GL context";
  }
  void TearDown() override {
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    RunningPlatform::Reset();
    ScreenshotTest::TearDown();
  }
  MoverRp& OpenTrack() {
    EnsureTransitionCanvas();
    IdleLevelManager(100);
    SceneManager::LoadScene("_MainMenu");
    Frames(30);
    MainMenuController::Instance()->UI_OnRpBtn();
    Frames(20);
    return *MoverRp::Instance();
  }
  // The first box of the kind snapped to the middle and shown for some frames: its preview object.
  SceneObject* ShowFirst(MoverRp& track, RpItemType type, int frames) {
    for (const Ref<RpItem>& box : track.rpItems) {
      if (box->itemType != type) continue;
      track.SnapTo(box.get());
      Frames(frames);
      return box->mainObj.get();
    }
    return nullptr;
  }
  // The detail panel's window as fractions of the picture (origin top-left), inset a little.
  static ui::Rect Window(const MoverRp& track) {
    const ui::Rect r = track.rpItemMainText->transform()
                           .parent()
                           ->gameObject()
                           ->GetComponent<ui::RectTransform>()
                           ->worldRect();
    const float w = kWidth, h = kHeight;
    return {(r.x + 10) / w, 1 - (r.y + r.height - 10) / h, (r.width - 20) / w, (r.height - 20) / h};
  }
  static double Share(const Picture& p, const ui::Rect& f, Color c, int tolerance) {
    return p.Share(f.x, f.y, f.x + f.width, f.y + f.height, static_cast<int>(c.r * 255),
                   static_cast<int>(c.g * 255), static_cast<int>(c.b * 255), tolerance);
  }
};

TEST_F(PassTrackScreenshotTest, AtRestTheFirstBoxIsFullSizeOnTheMiddleWithItsAmountInTheWindow) {
  MoverRp& track = OpenTrack();
  Picture p = Shot("pass-rest.png");
  EXPECT_EQ(track.lastMainIndex, 0);
  EXPECT_EQ(track.rpItemMainText->text, "+100 <sprite=\"CoinOutline\" index=0>");
  // The first box, a green coin box, stands on the middle of the strip; the window shows the amount in white.
  EXPECT_GT(p.Share(0.45f, 0.72f, 0.55f, 0.9f, 89, 209, 92, 40), 0.3) << "the green coin box on the middle";
  EXPECT_GT(Share(p, Window(track), {1, 1, 1, 1}, 30), 0.05) << "the white +100";
  EXPECT_GT(Share(p, Window(track), {0.95f, 0.7f, 0.1f, 1}, 70), 0.02) << "the coin icon after it";
}

TEST_F(PassTrackScreenshotTest, MidDragTheStripFollowsTheFingerAndTheBoxesResize) {
  MoverRp& track = OpenTrack();
  const Vec2 from = track.GetComponent<ui::RectTransform>()->worldRect().center();
  ui::EventSystem::InjectPointer(ui::PointerAction::Down, from);
  Frames(1);
  for (int i = 1; i <= 10; ++i) {
    ui::EventSystem::InjectPointer(ui::PointerAction::Move, from - Vec2(i * 33.0f, 0));
    Frames(1);
  }
  Frames(5);
  Picture p = Shot("pass-mid-drag.png");
  const int m = track.lastMainIndex;
  EXPECT_EQ(m, 2) << "the third box (crowns) has come to the middle";
  EXPECT_EQ(track.itemTypeText->text, "Crown");
  const float s0 = track.rpItems[0]->rectTrans->transform().localScale().x;
  const float sm = track.rpItems[m]->rectTrans->transform().localScale().x;
  EXPECT_LT(s0, sm) << "the first box shrank as it left the middle";
  EXPECT_GT(p.Share(0.35f, 0.72f, 0.65f, 0.9f, 255, 199, 41, 50), 0.05)
      << "the yellow crown box near the middle";
  ui::EventSystem::InjectPointer(ui::PointerAction::Up, from - Vec2(330, 0));
  Frames(2);
}

TEST_F(PassTrackScreenshotTest, ACharacterBoxShowsItsModelTurningInTheWindow) {
  MoverRp& track = OpenTrack();
  SceneObject* model = ShowFirst(track, RpItemType::Character, 30);
  Picture p = Shot("pass-character.png");
  ASSERT_TRUE(model);
  EXPECT_TRUE(model->activeInHierarchy());
  EXPECT_FALSE(track.rpItemMainText->gameObject()->activeSelf());
  // The window over the menu's world: the model's body is what differs from the window's own corner.
  const ui::Rect w = Window(track);
  const int cx = static_cast<int>((w.x + 0.02f) * p.width), cy = static_cast<int>((w.y + 0.02f) * p.height);
  const unsigned char* corner = &p.rgba[(static_cast<size_t>(cy) * p.width + cx) * 4];
  const double backdrop =
      p.Share(w.x, w.y, w.x + w.width, w.y + w.height, corner[0], corner[1], corner[2], 20);
  EXPECT_LT(backdrop, 0.9) << "something stands in the window";
  EXPECT_GT(backdrop, 0.3) << "and the backdrop shows around it";
}

TEST_F(PassTrackScreenshotTest, ATrailBoxShowsItsRibbonRunningInTheWindow) {
  MoverRp& track = OpenTrack();
  SceneObject* head = ShowFirst(track, RpItemType::Trail, 45);
  Picture p = Shot("pass-trail.png");
  ASSERT_TRUE(head);
  auto* ribbon = head->GetComponent<TrailRenderer>();
  ASSERT_TRUE(ribbon);
  EXPECT_GT(ribbon->positionCount(), 10) << "the head has been moving";
  EXPECT_GT(Share(p, Window(track), ribbon->startColor, 60), 0.01) << "the ribbon's colour in the window";
}

}  // namespace
}  // namespace wobble
