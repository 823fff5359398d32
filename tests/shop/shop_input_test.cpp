// The shop's lists follow every way a player moves them: the mouse wheel, a mouse drag, a finger's drag and
// the keyboard or controller focus, which turns the list so the focused item and its neighbours are in view.
// Each case brings the characters' last row into view and picks its last character.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menu_fixture.hpp"

#include "devtools/ui_taps.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/navigation.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "shop/shop_manager.hpp"

namespace wobble {
namespace {

enum class Way { Wheel, MouseDrag, FingerDrag, Focus };

Vec2 Centre(const SceneObject& o) {
  return o.GetComponent<ui::RectTransform>()->worldRect().center();
}
// Whether a tap at the middle of the object lands on it.
bool InView(const SceneObject& o) {
  for (SceneObject* hit = ui::EventSystem::Raycast(Centre(o)); hit; hit = hit->parent())
    if (hit == &o) return true;
  return false;
}

class ShopInputTest : public MenuSceneTest, public ::testing::WithParamInterface<Way> {
 protected:
  void TearDown() override {
    ui::Navigation::Clear();
    MenuSceneTest::TearDown();
  }
  // A drag as the UI receives it, from the mouse or from a finger.
  void Drag(SceneObject& list, bool mouse, Vec2 by) {
    const int id = mouse ? ui::EventSystem::kMousePointer : 1;
    const Vec2 from = Centre(list);
    ui::EventSystem::InjectPointer(ui::PointerAction::Down, from, id);
    Frames(1);
    for (int i = 1; i <= 10; ++i) {
      ui::EventSystem::InjectPointer(ui::PointerAction::Move, from + by * (i / 10.0f), id);
      Frames(1);
    }
    ui::EventSystem::InjectPointer(ui::PointerAction::Up, from + by, id);
    Frames(1);
  }
};

TEST_P(ShopInputTest, BringsTheLastRowIntoViewAndPicksFromIt) {
  EnterMenu();
  ui::Button* open = ShownButtonNamed("Shop");
  ASSERT_TRUE(open);
  Tap(*open);
  Seconds(1);
  ShopManager& shop = *ShopManager::Instance();
  SceneObject* last = shop.SkinItemButtons[35]->gameObject();
  SceneObject* list = last->parent()->parent();
  ASSERT_FALSE(InView(*last)) << "below the list's view at first";
  ASSERT_TRUE(InView(*shop.SkinItemButtons[0]->gameObject()));

  switch (GetParam()) {
    case Way::Wheel:
      for (int i = 0; i < 8; ++i) {
        ui::EventSystem::InjectScroll(Centre(*list), Vec2(0, -1));
        Frames(1);
      }
      break;
    case Way::MouseDrag:
      Drag(*list, true, Vec2(0, 420));
      break;
    case Way::FingerDrag:
      Drag(*list, false, Vec2(0, 420));
      break;
    case Way::Focus: {
      // Down the rows from the first tab, then right along the last one.
      for (int i = 0;
           i < 12 && ui::Navigation::Focused() != shop.SkinItemButtons[30]->GetComponent<ui::Selectable>();
           ++i) {
        ui::Navigation::Move(ui::NavMove::Down);
        Seconds(0.5f);
      }
      for (int i = 0; i < 5; ++i) {
        ui::Navigation::Move(ui::NavMove::Right);
        Seconds(0.3f);
      }
      ASSERT_EQ(ui::Navigation::Focused(), last->GetComponent<ui::Selectable>());
      ui::Navigation::Submit();
      Frames(2);
      break;
    }
  }
  Seconds(1);  // the list at rest
  ASSERT_TRUE(InView(*last));
  if (GetParam() != Way::Focus) Tap(*last->GetComponent<ui::Button>());
  Frames(2);
  EXPECT_EQ(shop.CurrentIndex, 35);
  EXPECT_TRUE(shop.SkinItems[35]->activeSelf()) << "the stand wears it";
}

std::string WayName(const ::testing::TestParamInfo<Way>& info) {
  static const char* const kNames[] = {"Wheel", "MouseDrag", "FingerDrag", "Focus"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, ShopInputTest,
                         ::testing::Values(Way::Wheel, Way::MouseDrag, Way::FingerDrag, Way::Focus), WayName);

}  // namespace
}  // namespace wobble
