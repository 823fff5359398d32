// The dance tab's live figures on the virtual clock: one per dance cell, each played by the dance button on
// its own animator and seen in its own part of the one picture the cells show; made and drawn only while
// the tab is in view, and dressed as the selected character.
#include <gtest/gtest.h>

#include <string>

#include "menu_fixture.hpp"

#include "characters/dances.hpp"
#include "characters/id_card.hpp"
#include "core/prefs_keys.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/graphic.hpp"
#include "shop/dance_previews.hpp"
#include "shop/menu_panels.hpp"
#include "shop/shop_manager.hpp"

namespace wobble {
namespace {

class DancePreviewsTest : public MenuSceneTest {
 protected:
  DancePreviews& OpenShop() {
    EnterMenu();
    MainMenuController::Instance()->ShopClicked();
    shop = ShopManager::Instance();
    if (!shop) throw std::runtime_error("no ShopManager in _MainMenu");
    auto* previews = shop->TabsContents.at(1)->GetComponent<DancePreviews>();
    if (!previews) throw std::runtime_error("the dance page has no previews");
    return *previews;
  }
  void ShowTab(int tab) {
    shop->TabClicked(tab);
    Seconds(0.6f);  // the strip's slide
  }
  static int WornLook(const DanceButton& b) {
    const IdCard* card = b.GetComponent<IdCard>();
    int worn = -1;
    for (size_t k = 0; card && k < card->Skins.size(); ++k)
      if (card->Skins[k] && card->Skins[k]->activeSelf()) worn = worn < 0 ? static_cast<int>(k) : -2;
    return worn;  // -2 for more than one
  }

  ShopManager* shop = nullptr;
};

TEST_F(DancePreviewsTest, EachCellDancesItsOwnDanceInItsOwnPartOfThePicture) {
  DancePreviews& p = OpenShop();
  Seconds(0.6f);
  EXPECT_FALSE(p.Stage) << "the first tab never brings the figures in";
  EXPECT_EQ(Renderer::LastFrame().views, 0);

  ShowTab(1);
  ASSERT_TRUE(p.Stage);
  ASSERT_TRUE(p.View);
  EXPECT_TRUE(p.Stage->activeInHierarchy());
  EXPECT_EQ(Renderer::LastFrame().views, 1) << "one picture for every cell";
  Seconds(0.5f);  // past the fade into each dance
  for (int d = Dances::kTutorialReward; d <= Dances::kLastDance; ++d) {
    SCOPED_TRACE("dance " + std::to_string(d));
    ASSERT_TRUE(p.Buttons.at(d));
    const DanceButton& b = *p.Buttons[d];
    EXPECT_EQ(b.DanceIndex, d);
    ASSERT_TRUE(b.anim);
    EXPECT_EQ(b.anim.get(), b.GetComponent<Animator>()) << "its own animator";
    EXPECT_EQ(b.anim->GetInteger("DanceNumber"), d);
    EXPECT_EQ(b.anim->GetCurrentStateInfo().name, Dances::StateName(d));
    ASSERT_TRUE(p.Cells.at(d));
    EXPECT_EQ(p.Cells[d]->gameObject()->parent(), shop->DanceItemButtons.at(d)->gameObject());
    EXPECT_EQ(p.Cells[d]->texture, p.View->targetTexture);
  }
  // Every part of every figure stays in its cell's part of the picture as it dances.
  for (int moment = 0; moment < 8; ++moment) {
    Seconds(0.25f);
    for (int d = Dances::kTutorialReward; d <= Dances::kLastDance; ++d) {
      const Vec4 uv = p.Cells[d]->uvRect;
      int parts = 0;
      for (MeshRenderer* r : p.Buttons[d]->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
        const Vec3 at = p.View->WorldToViewportPoint(r->transform().position());
        EXPECT_TRUE(at.x > uv.x && at.x < uv.x + uv.z && at.y > uv.y && at.y < uv.y + uv.w)
            << "dance " << d << ": " << r->gameObject()->name() << " at " << at.x << ", " << at.y;
        ++parts;
      }
      EXPECT_GT(parts, 10) << "dance " << d;
    }
  }

  ShowTab(2);
  EXPECT_FALSE(p.Stage->activeInHierarchy()) << "nothing moves or draws off the tab";
  EXPECT_EQ(Renderer::LastFrame().views, 0);
  ShowTab(1);
  EXPECT_TRUE(p.Stage->activeInHierarchy());
  shop->CloseShop();
  MainMenuController::Instance()->OnSCreenClicked(0);
  Frames(2);
  EXPECT_FALSE(p.Stage->activeInHierarchy()) << "nor with the shop closed";
  EXPECT_EQ(Renderer::LastFrame().views, 0);
}

TEST_F(DancePreviewsTest, TheFiguresWearTheSelectedCharacter) {
  OpenShop();
  shop->CharacterClicked(7);
  shop->SelectSkinButtonClicked();
  ShowTab(1);
  DancePreviews& p = *shop->TabsContents[1]->GetComponent<DancePreviews>();
  for (int d = Dances::kTutorialReward; d <= Dances::kLastDance; ++d)
    EXPECT_EQ(WornLook(*p.Buttons[d]), 7) << d;
  shop->ResetSelectedCharecter();
  Frames(1);
  for (int d = Dances::kTutorialReward; d <= Dances::kLastDance; ++d)
    EXPECT_EQ(WornLook(*p.Buttons[d]), 0) << d;
}

}  // namespace
}  // namespace wobble
