// The game's layer table as the engine sees it: names both ways, masks by name, and the pairs that pass
// through each other from the start.
#include <gtest/gtest.h>

#include "core/layers.hpp"

namespace wobble {
namespace {

TEST(LayersTest, TableNamesTheGameLayers) {
  struct Case {
    const char* name;
    int layer;
  } cases[] = {{"Default", 0},
               {"Bot", 10},
               {"Player_1", 11},
               {"Ragdoll", 12},
               {"Ground", 14},
               {"PartyBlocks", 17},
               {"Obstacles", 18},
               {"DullHit", 19},
               {"Drowned", 21},
               {"MenuCharacter", 27},
               {"Pandulum", Layers::kPandulum},
               {"NoSuchLayer", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
    if (c.layer >= 0) {
      EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
    }
  }
  EXPECT_EQ(LayerMask::GetMask("Ground", "PartyBlocks", "NoSuchLayer"), (1 << 14) | (1 << 17));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layers::kDrowned, Layers::kGround));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Layers::kRagdoll, Layers::kGround));
}

}  // namespace
}  // namespace wobble
