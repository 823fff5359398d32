// The dances on a small humanoid rig: the dance number's selector, distinct seamless loops around the rest
// pose, fades, the hero moves, and the controllers by name.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "characters/body_parts.hpp"
#include "characters/dances.hpp"
#include "platform/anim_fixture.hpp"

namespace wobble {
namespace {

using namespace anim_test;

// ---- Dances on a small rig.

struct Rig {
  SceneObject* character;
  // Keyed by the part's name, so tests and Read can reach a transform without walking the
  // hierarchy.
  std::map<std::string, Transform*> parts;
  Animator* animator;
};

// Positions are local to the parent, so heights add up: RightFoot stands at 1 - 0.1 - 0.4 - 0.4 =
// 0.1 above the character's origin. Parents must be added before their children, because the
// lookup with at() throws on a name not yet in the map.
Rig MakeRig() {
  Rig r;
  r.character = SceneObject::Create("Character");
  auto add = [&](const char* name, const char* parent, Vec3 at) {
    // A null parent hangs the part directly under the character object; only Root uses this.
    Transform* p = parent ? r.parts.at(parent) : &r.character->transform();
    Transform* t = &SceneObject::Create(name, p)->transform();
    t->SetLocalPosition(at);
    r.parts[name] = t;
  };
  add("Root", nullptr, {0, 1, 0});
  add("Body", "Root", {0, 0.2f, 0});
  add("Head", "Body", {0, 0.5f, 0});
  add("UpperRightArm", "Body", {0.3f, 0.4f, 0});
  add("LowerRightArm", "UpperRightArm", {0, -0.3f, 0});
  add("UpperLeftArm", "Body", {-0.3f, 0.4f, 0});
  add("LowerLeftArm", "UpperLeftArm", {0, -0.3f, 0});
  add("UpperRightLeg", "Root", {0.15f, -0.1f, 0});
  add("LowerRightLeg", "UpperRightLeg", {0, -0.4f, 0});
  add("RightFoot", "LowerRightLeg", {0, -0.4f, 0});
  add("UpperLeftLeg", "Root", {-0.15f, -0.1f, 0});
  add("LowerLeftLeg", "UpperLeftLeg", {0, -0.4f, 0});
  add("LeftFoot", "LowerLeftLeg", {0, -0.4f, 0});
  r.parts["Body"]->SetLocalRotation(Math::Euler(0, 10, 0));  // a rest pose that is not the identity
  r.animator = r.character->AddComponent<Animator>();
  r.animator->SetController(Dances::Controller());
  return r;
}

// Rotations are stored in kBodyPartNames order, so the same index means the same part in any two
// samples. Position is kept for Root alone.
struct PoseSample {
  std::vector<Quat> rotations;
  Vec3 root;
};

// Each name in kBodyPartNames must exist in the rig, or at() throws. A new body part therefore
// needs a matching add in MakeRig.
PoseSample Read(const Rig& r) {
  PoseSample p;
  for (std::string_view name : kBodyPartNames)
    p.rotations.push_back(r.parts.at(std::string(name))->localRotation());
  p.root = r.parts.at("Root")->localPosition();
  return p;
}

// Degrees summed over the parts, plus the root's move at a degree a centimetre.
float Distance(const PoseSample& a, const PoseSample& b) {
  float d = 0;
  for (size_t i = 0; i < a.rotations.size(); ++i) d += Math::Angle(a.rotations[i], b.rotations[i]);
  return d + 100 * glm::length(a.root - b.root);
}

// Play jumps straight to the state at a fraction of its loop, bypassing the DanceNumber parameter
// and its fade. Advance(0) then applies the pose without moving time on, so the sample is taken at
// exactly normalizedTime.
PoseSample PoseAt(Rig& r, int dance, float normalizedTime) {
  r.animator->Play(Dances::StateName(dance), 0, normalizedTime);
  r.animator->Advance(0);
  return Read(r);
}

TEST_F(AnimTest, DanceNumberSelectsItsDance) {
  Rig r = MakeRig();
  const std::vector<int> numbers = Dances::Numbers();
  ASSERT_GE(numbers.size(), 19u);  // -10, idle, the reward dance and sixteen more
  // The dance numbers from 0 to kLastDance must have no gaps; the losing gesture is checked apart
  // from that range.
  for (int n = 0; n <= Dances::kLastDance; ++n)
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), n), numbers.end());
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), Dances::kLosingGesture), numbers.end());
  for (int n : numbers) {
    // One animator goes through all the numbers, so each dance is entered from the one before it.
    // A single tick must be enough for the new state to be reported as current, even while a fade
    // is still running.
    r.animator->SetInteger("DanceNumber", n);
    r.animator->Advance(kDt);
    EXPECT_EQ(r.animator->GetCurrentStateInfo(0).name, Dances::StateName(n)) << n;
    EXPECT_TRUE(r.animator->GetCurrentStateInfo(0).loop) << n;
  }
  EXPECT_EQ(Dances::StateName(-10), "Lose");
  EXPECT_EQ(Dances::StateName(5), "Dance5");
}

TEST_F(AnimTest, EveryDanceIsDistinctAndMoves) {
  Rig r = MakeRig();
  const std::vector<int> numbers = Dances::Numbers();
  const float times[] = {0.07f, 0.19f, 0.36f, 0.52f, 0.71f, 0.88f};  // no common beat between them
  std::map<int, std::vector<PoseSample>> samples;
  for (int n : numbers)
    for (float t : times) samples[n].push_back(PoseAt(r, n, t));
  for (size_t i = 0; i < numbers.size(); ++i) {
    const auto& a = samples[numbers[i]];
    // It moves: the poses over the loop are not all the same.
    float spread = 0;
    // Spread is the largest distance from the first sample, not between every pair.
    for (size_t k = 1; k < a.size(); ++k) spread = std::max(spread, Distance(a[0], a[k]));
    // Idle may be much calmer, so it has a lower bar. The distance sums over parts: three parts
    // turning 11 degrees each give 33 and pass the limit of 30.
    EXPECT_GT(spread, numbers[i] == Dances::kIdle ? 5.0f : 30.0f) << "dance " << numbers[i];
    // And no two dances look alike over the whole loop.
    for (size_t j = i + 1; j < numbers.size(); ++j) {
      const auto& b = samples[numbers[j]];
      float total = 0;
      // Samples are compared at equal times, so the same moves shifted in phase would count as
      // different. Over six samples, 200 means an average of about 33 degrees each.
      for (size_t k = 0; k < a.size(); ++k) total += Distance(a[k], b[k]);
      EXPECT_GT(total, 200.0f) << "dances " << numbers[i] << " and " << numbers[j];
    }
  }
}

TEST_F(AnimTest, DancesLoopWithoutAJumpAndRespectTheRestPose) {
  Rig r = MakeRig();
  const Quat bodyRest = r.parts["Body"]->localRotation();
  const Vec3 rootRest = r.parts["Root"]->localPosition();
  for (int n : Dances::Numbers()) {
    const PoseSample start = PoseAt(r, n, 0);
    // Just short of 1, since a looping state could wrap exactly 1 back to the start and hide a
    // jump at the seam.
    const PoseSample end = PoseAt(r, n, 0.9999f);
    // The limit covers all parts and the root together: a root shift of 0.02 alone would use it
    // up.
    EXPECT_LT(Distance(start, end), 2.0f) << "dance " << n;
  }
  // Parts move around where they stood, and go back there on Rebind.
  PoseAt(r, 7, 0.5f);
  EXPECT_LT(glm::length(r.parts["Root"]->localPosition() - rootRest), 0.5f);
  r.animator->Rebind();
  EXPECT_LT(Math::Angle(r.parts["Body"]->localRotation(), bodyRest), 0.01f);
  EXPECT_EQ(r.parts["Root"]->localPosition(), rootRest);
}

TEST_F(AnimTest, ChangingTheDanceFadesAndUnknownNumbersIdle) {
  Rig r = MakeRig();
  r.animator->SetInteger("DanceNumber", 7);
  // Long enough for the fade into dance 7 to finish, so the next change starts from a settled
  // dance.
  Seconds(1);
  const PoseSample before = Read(r);
  r.animator->SetInteger("DanceNumber", 13);
  Seconds(kDt);
  EXPECT_TRUE(r.animator->GetCurrentStateInfo(0).fading);
  EXPECT_LT(Distance(before, Read(r)), 60.0f);  // no snap in the first frame
  Seconds(0.5f);
  EXPECT_FALSE(r.animator->GetCurrentStateInfo(0).fading);
  EXPECT_EQ(r.animator->GetCurrentStateInfo(0).name, "Dance13");

  // An unknown number falls back to Idle and is logged, but the parameter keeps the 42 it was
  // given.
  r.animator->SetInteger("DanceNumber", 42);
  Seconds(kDt);
  EXPECT_EQ(r.animator->GetCurrentStateInfo(0).name, "Idle");
  EXPECT_TRUE(Logger::CapturedContains("DanceNumber=42"));
  EXPECT_EQ(r.animator->GetInteger("DanceNumber"), 42);
}

TEST_F(AnimTest, HeroMovePlaysOnceThroughToTheEnd) {
  Rig r = MakeRig();
  r.animator->SetController(Dances::HeroController());
  Seconds(kDt);
  EXPECT_EQ(r.animator->GetCurrentStateInfo(0).name, "HeroIdle");
  r.animator->SetInteger("HeroIndex", 2);
  Seconds(0.1f);
  // The 0.1 seconds before this let the controller enter the move. Resetting the index must not
  // cut it short: Hero2 is still current at 0.6 seconds and has returned to HeroIdle by 2.1.
  r.animator->SetInteger("HeroIndex", -1);  // reset at once, as the shop does
  Seconds(0.5f);
  EXPECT_EQ(r.animator->GetCurrentStateInfo(0).name, "Hero2");
  Seconds(1.5f);
  EXPECT_EQ(r.animator->GetCurrentStateInfo(0).name, "HeroIdle");
}

TEST_F(AnimTest, ControllerByNameAndCopiesAnimateOnTheirOwn) {
  Rig r = MakeRig();
  // Cleared before copying, so the original has nothing to play and the copy gets its controller
  // only through the lookup by name.
  r.animator->controller = nullptr;
  SceneObject* copy = Instantiate(*r.character);
  ASSERT_NE(copy, nullptr);
  auto* ca = copy->GetComponent<Animator>();
  ASSERT_NE(ca, nullptr);
  ca->SetController(AnimatorControllers::Find("Dances"));
  ca->SetInteger("DanceNumber", 9);
  Seconds(1);
  Transform* copyRoot = copy->transform().Find("Root");
  ASSERT_NE(copyRoot, nullptr);
  EXPECT_GT(Math::Angle(copyRoot->localRotation(), Math::Identity()), 5.0f);          // the copy spins
  // The copy has parts with the same names, so this would fail if its animator drove the
  // original's transforms instead of its own.
  EXPECT_LT(Math::Angle(r.parts["Root"]->localRotation(), Math::Identity()), 0.01f);  // the original does not
  EXPECT_EQ(AnimatorControllers::Find("NoSuchController"), nullptr);
}

}  // namespace
}  // namespace wobble
