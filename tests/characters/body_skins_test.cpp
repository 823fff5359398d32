// The 63 looks: one active look paints the body and shows its own pattern and prop only; the player's skin
// id counts outside the tutorial only.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_fixture.hpp"

#include "characters/id_card.hpp"
#include "characters/skins.hpp"
#include "characters/velk_controller.hpp"
#include "core/level_manager.hpp"
#include "levels/tutorial_level.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/scene/template_loader.hpp"

namespace wobble {
namespace {

using BodySkinsTest = GameTest;

// An empty reference counts as inactive, and an object counts by its own active flag. The
// conditional covers the whole test before it, so an entry adds either 1 or 0.
int ActiveCount(const std::vector<Ref<SceneObject>>& objects) {
  int n = 0;
  for (const auto& o : objects) n += o && o->activeSelf() ? 1 : 0;
  return n;
}

TEST_F(BodySkinsTest, EveryCharacterCarriesSixtyThreeLooksWithOneActive) {
  for (const char* key : {"Player", "Bot"}) {
    SceneObject* c = &FromTemplate(key);
    auto* card = c->GetComponent<IdCard>();
    ASSERT_TRUE(card);
    ASSERT_EQ(card->Skins.size(), static_cast<size_t>(kSkinCount)) << key;
    EXPECT_EQ(ActiveCount(card->Skins), 1);
    for (const auto& s : card->Skins) EXPECT_TRUE(s && s->GetComponent<SkinLook>());
  }
}

TEST_F(BodySkinsTest, AnActivatedLookPaintsTheBodyAndShowsOnlyItsPatternAndProp) {
  SceneObject* c = &FromTemplate("Bot");
  auto* card = c->GetComponent<IdCard>();
  auto* look = c->GetComponent<CharacterLook>();
  ASSERT_TRUE(card && look);
  ASSERT_FALSE(look->Props.empty());
  // The heroes wear props; each of 30..35 a different one.
  std::vector<int> props;
  // Prop must be above 0 here because 0 stands for a look without a prop.
  for (int id = 30; id <= 35; ++id) {
    auto* skin = card->Skins[id]->GetComponent<SkinLook>();
    EXPECT_GT(skin->Prop, 0) << id;
    props.push_back(skin->Prop);
  }
  std::sort(props.begin(), props.end());
  // The sort is needed first: std::unique drops adjacent duplicates alone, and it returns the end
  // of the range just when it found none.
  EXPECT_EQ(std::unique(props.begin(), props.end()), props.end());

  ASSERT_FALSE(look->BodyRenderers.empty());
  ASSERT_FALSE(look->LimbRenderers.empty());
  // 12 has limbs of another colour than its body, so a body painted with the limb colour shows.
  ASSERT_NE(card->Skins[12]->GetComponent<SkinLook>()->BodyColor,
            card->Skins[12]->GetComponent<SkinLook>()->LimbColor);
  for (int id : {0, 12, 31, 33}) {
    // The chosen ids rise, so from the second pass on the previous look is switched off before the
    // next is switched on. Going from 12 to 31, entry 12 goes inactive first and 31 paints last.
    for (size_t k = 0; k < card->Skins.size(); ++k) card->Skins[k]->SetActive(static_cast<int>(k) == id);
    const auto* skin = card->Skins[id]->GetComponent<SkinLook>();
    for (const auto& r : look->BodyRenderers) EXPECT_EQ(r->color, skin->BodyColor) << id;
    for (const auto& r : look->LimbRenderers) EXPECT_EQ(r->color, skin->LimbColor) << id;
    // Prop and Pattern count from 1, with 0 for none, so a look whose Prop is 3 shows Props[2] and
    // nothing else in that list.
    EXPECT_EQ(ActiveCount(look->Props), skin->Prop > 0 ? 1 : 0) << id;
    EXPECT_EQ(ActiveCount(look->Patterns), skin->Pattern > 0 ? 1 : 0) << id;
    if (skin->Prop > 0) {
      EXPECT_TRUE(look->Props[skin->Prop - 1]->activeSelf());
    }
  }
}

TEST_F(BodySkinsTest, ThePlayersSkinIdCountsOutsideTheTutorialOnly) {
  SceneObject* managers = SceneObject::Create("LevelManager");
  auto* lm = managers->AddComponent<LevelManager>();
  // An empty player list must give -1 and not read a first entry.
  lm->AllPlayersInfo.clear();
  EXPECT_EQ(PlayerSkinId(), -1);
  auto info = std::make_shared<PlayerInfo>();
  info->_SkinId = SkinVariant::kHighJump;
  lm->AllPlayersInfo.push_back(info);
  EXPECT_EQ(PlayerSkinId(), SkinVariant::kHighJump);
  // The player's entry stays in the list, so the -1 that follows comes from the tutorial level's
  // presence alone.
  SceneObject::Create("Tutorial")->AddComponent<TutorialLevel>();
  EXPECT_EQ(PlayerSkinId(), -1);
}

}  // namespace
}  // namespace wobble
