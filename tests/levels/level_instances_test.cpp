// The static instances of the level components: claimed when first enabled, not when woken, with the
// policy each class names for a second live copy.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game_fixture.hpp"

#include "levels/block_party.hpp"
#include "levels/door_dash_level.hpp"
#include "levels/fall_mountain.hpp"
#include "levels/football.hpp"
#include "levels/gate_crash.hpp"
#include "levels/hax_level.hpp"
#include "levels/jump_rounds.hpp"
#include "levels/particles_manager.hpp"
#include "levels/race_levels.hpp"
#include "levels/rolling.hpp"
#include "levels/tip_toe_level.hpp"
#include "levels/tutorial_level.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {
namespace {

// Runs one test body over many level components. Each row hides its class behind two functions,
// one adding the component and one reading the static instance, and lastWins says which of two
// enabled copies must hold it. The body takes a first copy from disabled to enabled, adds a
// second, then destroys the holder.
struct InstanceCase {
  const char* name;
  // Adds the component to an inactive object and returns it; instance() reads the class's Instance().
  std::function<Component*(SceneObject&)> add;
  std::function<Component*()> instance;
  bool lastWins;
  // GoogleTest finds this by argument lookup and prints the class name for a row instead of its
  // raw bytes.
  friend void PrintTo(const InstanceCase& c, std::ostream* os) { *os << c.name; }
};

// The class lives only in the template argument, so the lambdas capture nothing and rows of
// different classes share one type.
template <class T>
InstanceCase Case(const char* name, bool lastWins) {
  return {name, [](SceneObject& o) -> Component* { return o.AddComponent<T>(); },
          []() -> Component* { return T::Instance(); }, lastWins};
}

// GameTest is already a fixture, so the parameter comes in through the interface, not through
// TestWithParam.
class LevelInstanceTest : public GameTest, public ::testing::WithParamInterface<InstanceCase> {};

TEST_P(LevelInstanceTest, ClaimedWhenFirstEnabledWithItsPolicy) {
  const InstanceCase& c = GetParam();
  // Woken with the component switched off: not the instance until it is enabled.
  SceneObject* first = SceneObject::Create(std::string(c.name) + "1");
  first->SetActive(false);
  // Added while the object is inactive, so the component can be switched off before it is ever
  // woken.
  Component* a = c.add(*first);
  a->SetEnabled(false);
  first->SetActive(true);
  EXPECT_NE(c.instance(), a) << "a woken but disabled component is not the instance";
  a->SetEnabled(true);
  EXPECT_EQ(c.instance(), a);

  SceneObject* second = SceneObject::Create(std::string(c.name) + "2");
  // This object is active, so the copy is enabled as it is added and the policy shows at once:
  // FruitChute passes to b, HaxLevel stays with a.
  Component* b = c.add(*second);
  EXPECT_EQ(c.instance(), c.lastWins ? b : a);

  // The current holder is the one destroyed, so null afterwards also shows that the other copy
  // does not step in.
  Destroy(c.lastWins ? second : first);
  Frames(1);
  EXPECT_EQ(c.instance(), nullptr) << "the instance goes with its object";
}

// The last argument turns the class name into the test's name, so names must be unique and free of
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelInstanceTest,
    ::testing::Values(Case<FootBallLevel>("FootBallLevel", true), Case<FruitChute>("FruitChute", true),
                      Case<DoorDashLevel>("DoorDashLevel", true), Case<GateCrash>("GateCrash", true),
                      Case<FallMountain>("FallMountain", false), Case<TipToeLevel>("TipToeLevel", false),
                      Case<HaxLevel>("HaxLevel", false), Case<TutorialLevel>("TutorialLevel", false),
                      Case<ParticlesManager>("ParticlesManager", false),
                      Case<DizzyHeights>("DizzyHeights", false), Case<BlockParty>("BlockParty", true),
                      Case<JumpClub>("JumpClub", true), Case<JumpShowDown>("JumpShowDown", true),
                      Case<HitParadeLevel>("HitParadeLevel", true),
                      Case<TheWhirlygigLevel>("TheWhirlygigLevel", true),
                      Case<SeeSawLevel>("SeeSawLevel", true), Case<SlimbClimbLevel>("SlimbClimbLevel", true)),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
