// The coin burst on its own, as the menu and the shop will use it: enabled, it flies its icons from one
// rectangle into another, then refreshes the scene's coin labels and switches itself off, so that enabling
// it again replays it.
#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include "flow/ui_kit.hpp"
#include "platform/scene/objects.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "results/coins_collection_animation.hpp"

namespace wobble {
namespace {

using ui::AnchorPreset;

class Labels : public Component, public CoinLabels {
 public:
  int refreshed = 0;
  void RefreshCoinLabels() override { ++refreshed; }
};

class CoinsCollectionTest : public GameTest {};

TEST_F(CoinsCollectionTest, FliesItsIconsIntoTheBalanceThenSwitchesOff) {
  SceneObject* canvas = SceneObject::Create("Canvas");
  canvas->AddComponent<ui::Canvas>();
  SceneObject* from = ui_kit::Node(canvas, "From", AnchorPreset::Center, {-500, 0}, {100, 100});
  SceneObject* to = ui_kit::Node(canvas, "To", AnchorPreset::TopRight, {-60, -60}, {80, 80});
  SceneObject* icon = ui_kit::Node(canvas, "Coin", AnchorPreset::Center, {0, 0}, {60, 60});
  icon->AddComponent<ui::Image>();
  icon->SetActive(false);
  auto* labels = SceneObject::Create("Menu")->AddComponent<Labels>();
  CoinLabels::Register(labels, labels);

  SceneObject* o = SceneObject::Create("Burst", &canvas->transform());
  o->SetActive(false);
  auto* burst = o->AddComponent<CoinsCollectionAnimation>();
  burst->SetEnabled(false);
  burst->StartRect = from->GetComponent<ui::RectTransform>();
  burst->EndRect = to->GetComponent<ui::RectTransform>();
  burst->Coin = icon;
  o->SetActive(true);
  Frames(2);
  const size_t children = canvas->transform().childCount();

  for (int play = 1; play <= 2; ++play) {
    SCOPED_TRACE(play);
    burst->SetEnabled(true);
    EXPECT_EQ(burst->Coins.size(), 10u);
    EXPECT_EQ(canvas->transform().childCount(), children + 10) << "copies under the balance's parent";
    for (const auto& c : burst->Coins)
      EXPECT_NEAR(glm::length(c->transform().position() - from->transform().position()), 0, 1e-3f);
    Frames(12);  // 0.2 s: flying out around the start
    for (const auto& c : burst->Coins) {
      const float d = glm::length(c->transform().position() - from->transform().position());
      EXPECT_GT(d, 5);
    }
    Frames(75);  // 1.45 s in all: landed
    EXPECT_EQ(burst->arrived(), 10 * play);
    EXPECT_TRUE(burst->Coins.empty());
    EXPECT_FALSE(burst->enabled());
    EXPECT_EQ(canvas->transform().childCount(), children) << "each copy is gone when it lands";
    EXPECT_EQ(labels->refreshed, play);
  }
}

}  // namespace
}  // namespace wobble
