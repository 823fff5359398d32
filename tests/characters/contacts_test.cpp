// The body contacts: the hit window, checkpoint respawn, the positions a fall hands out, landing, the see-saw
// torque and the grab, release and throw of a hand. Small fixtures of a few bodies stand in for the ragdoll.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game_fixture.hpp"

#include "bots/enemy_controller.hpp"
#include "characters/body_impact.hpp"
#include "characters/feet_contact.hpp"
#include "characters/hand_contact.hpp"
#include "characters/id_card.hpp"
#include "characters/impact_contact.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "levels/tutorial_level.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/joints.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/objects.hpp"
#include "round/game_controller.hpp"
#include "round/ui_controller.hpp"

namespace wobble {
namespace {

// Builds a roster with the given finishing positions. A 0 means not yet placed, and in the tests
// below entry 0 is the player.
std::vector<PlayerInfoRef> Roster(const std::vector<int>& positions) {
  std::vector<PlayerInfoRef> roster;
  for (int p : positions) {
    roster.push_back(std::make_shared<PlayerInfo>());
    roster.back()->_Position = p;
  }
  return roster;
}

// Reads the positions back in roster order, so a whole outcome can be compared with one vector.
std::vector<int> Positions(const LevelManager& lm) {
  std::vector<int> out;
  for (const auto& info : lm.AllPlayersInfo) out.push_back(info->_Position);
  return out;
}

// ---------------------------------------------------------------- rules

TEST(ContactsRules, RespawnUsesTheNearestCheckpointStrictlyBehind) {
  // Both kinds of target are raised by 3: the start at y 1 gives 4, and a checkpoint at y 0 gives
  // 3.
  const Vec3 start(0, 1, 0);
  struct Case {
    const char* name;
    std::vector<Vec3> checkpoints;
    Vec3 contact;
    Vec3 expected;
  } cases[] = {
      {"no checkpoints: back to the start", {}, {0, -10, 50}, {0, 4, 0}},
      {"a checkpoint at the contact's z is not behind", {{0, 0, 50}}, {0, -10, 50}, {0, 4, 0}},
      {"only checkpoints ahead: the start", {{0, 0, 60}, {0, 0, 51}}, {0, -10, 50}, {0, 4, 0}},
      {"the nearest of those behind",
       {{0, 0, 10}, {0, 0, 40}, {0, 0, 45}, {0, 0, 70}},
       {0, 0, 50},
       {0, 3, 45}},
      {"equally near: the first in the list", {{-3, 0, 46}, {3, 0, 46}}, {0, 0, 50}, {-3, 3, 46}},
      {"farther than 1000 never counts", {{0, 0, -2000}}, {0, 0, 50}, {0, 4, 0}},
  };
  // The rule is called as a static function on plain values, so no characters or physics are
  // needed; DeathColliderRespawnsBehindTheFallOrEliminates covers the same choice through a real
  // foot contact.
  for (const Case& c : cases) {
    const Vec3 got = FeetContact::RespawnTarget(start, c.checkpoints, c.contact);
    EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.name;
    EXPECT_NEAR(got.y, c.expected.y, 1e-5f) << c.name;
    EXPECT_NEAR(got.z, c.expected.z, 1e-5f) << c.name;
  }
}

// The torque is 400 times the offset from the foot to the platform's centre divided by 15, held
// within -400 and 400. A foot 0.15 to the right therefore gives -0.15 / 15 * 400 = -4.
TEST(ContactsRules, SeeSawTorqueGrowsWithDistanceUpToFifteenUnits) {
  struct Case {
    float foot, platform, torque;
  } cases[] = {
      {5, 5, 0},         // above the centre: nothing
      {-2.5f, 5, 200},   // 7.5 to the left tips left
      {12.5f, 5, -200},  // 7.5 to the right tips right
      {-10, 5, 400},     // 15 out: the full torque
      {40, 5, -400},     // farther still: clamped
      {5.15f, 5, -4},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(FeetContact::SeeSawTorque(c.foot, c.platform), c.torque, 1e-3f)
        << c.foot << " on " << c.platform;
  // Two feet on opposite sides at the same distance cancel out.
  EXPECT_FLOAT_EQ(FeetContact::SeeSawTorque(-3, 0) + FeetContact::SeeSawTorque(3, 0), 0);
}

// Positions are handed out from the last place upwards: the faller takes the current number and
// the counter drops by one. When the player falls at 3, the two bots still at 0 get 2 and 1 in
// roster order, the counter ends at 0, and the bots already holding 4 and 5 keep them.
TEST(ContactsRules, EliminationFallTakesTheCurrentPositionNumber) {
  struct Case {
    const char* name;
    std::vector<int> before;
    int faller;
    bool isPlayer;
    int current;
    std::vector<int> after;
    int currentAfter;
  } cases[] = {
      {"a bot falls", {0, 0, 0, 0, 0}, 3, false, 5, {0, 0, 0, 5, 0}, 4},
      {"a second bot falls", {0, 0, 0, 5, 0}, 1, false, 4, {0, 4, 0, 5, 0}, 3},
      {"the player falls: the rest are placed in roster order",
       {0, 4, 0, 5, 0},
       0,
       true,
       3,
       {3, 4, 2, 5, 1},
       0},
  };
  for (const Case& c : cases) {
    // A bare manager is enough, since the rule reads and writes only the roster and the counter.
    LevelManager lm;
    lm.AllPlayersInfo = Roster(c.before);
    lm.CurrentPositionNumber = c.current;
    FeetContact::HandOutEliminationPositions(lm, *lm.AllPlayersInfo[c.faller], c.isPlayer);
    EXPECT_EQ(Positions(lm), c.after) << c.name;
    EXPECT_EQ(lm.CurrentPositionNumber, c.currentAfter) << c.name;
  }
}

// The bots still at 0 are numbered down from the roster size less one. With six entries, those at
// 2, 4 and 5 get 5, 4 and 3, while the two that qualified keep 1 and 2. The numbers come from the
// size and not from the counter, which must stay at 2.
TEST(ContactsRules, RaceDeathPlacesTheRosterFromItsSizeAndDrawsThePlayersPlace) {
  std::vector<int> drawn;
  // Fixed seeds make each draw repeatable, so the check for differing places further down cannot
  // fail by chance from run to run.
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    Random::InitState(seed);
    LevelManager lm;
    lm.AllPlayersInfo = Roster({0, 1, 0, 2, 0, 0});  // two bots already qualified
    lm.CurrentPositionNumber = 2;
    FeetContact::HandOutRaceDeathPositions(lm);
    const std::vector<int> got = Positions(lm);
    EXPECT_EQ(std::vector<int>(got.begin() + 1, got.end()), (std::vector<int>{1, 5, 2, 4, 3}));
    EXPECT_EQ(lm.CurrentPositionNumber, 2);
    // The player's place may be any from 5 to 19, so it can exceed the roster's six entries and
    // can equal the 5 given to a bot.
    EXPECT_GE(got[0], 5);
    EXPECT_LE(got[0], 19);
    drawn.push_back(got[0]);
  }
  EXPECT_NE(*std::min_element(drawn.begin(), drawn.end()), *std::max_element(drawn.begin(), drawn.end()))
      << "the player's place is drawn, not fixed";
}

// A player's hand throws an upright bot with 150, or 300 with the hero flag, and that flag changes
// nothing for other layers. A bot's hand throws any upright character but itself with 100. The
// remaining combinations, limp characters among them, get a force of 1.
TEST(ContactsRules, ThrowForceByHandAndLayer) {
  struct Case {
    bool playerHand;
    int layer;
    bool self, hero;
    float force;
  } cases[] = {
      {true, Layers::kBot, false, false, 150},     {true, Layers::kBot, false, true, 300},
      {true, Layers::kRagdoll, false, false, 1},   {true, Layers::kDefault, false, true, 1},
      {true, Layers::kPlayer, false, false, 1},    {false, Layers::kBot, false, false, 100},
      {false, Layers::kPlayer, false, false, 100}, {false, Layers::kBot, true, false, 1},
      {false, Layers::kRagdoll, false, false, 1},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(HandContact::ThrowForce(c.playerHand, c.layer, c.self, c.hero), c.force)
        << (c.playerHand ? "player" : "bot") << " hand, layer " << c.layer;
}

// ---------------------------------------------------------------- components on small fixtures

class ContactsTest : public GameTest {
 protected:
  // Steps of 0.02 s turn the times into round frame counts: the half-second hit window is 25
  // frames.
  ContactsTest() { frameSeconds = 0.02f; }
  void SetUp() override {
    GameTest::SetUp();
    // With gravity off, the velocities measured after a contact come from the contact's push alone
    // and can be compared with exact numbers.
    Physics::SetGravity(Vec3(0));
  }

  // A character of one root body: enough for the contacts, which only need the controller, its Root and its
  // bodies. The controller itself is switched off so that its routines do not run.
  VelkController* Character(bool player, const Vec3& at = Vec3(0)) {
    SceneObject* o = SceneObject::Create(player ? "Player" : "Bot");
    // Inactive while it is put together, so that nothing on it starts before the layer, Root and
    // controller are in place.
    o->SetActive(false);
    o->SetLayer(player ? Layers::kPlayer : Layers::kBot);
    SceneObject* root = SceneObject::Create("Root", &o->transform());
    root->SetLayer(o->layer());
    root->SetTag("CanBeGrabbed");
    root->transform().SetPosition(at);
    auto* body = root->AddComponent<RigidBody>();
    // The mass turns impulses into the expected speeds: an impulse of 100 gives the root 20, and
    // one of 150 gives it 30.
    body->mass = 5;
    body->useGravity = false;
    root->AddComponent<SphereCollider>();
    auto* v = o->AddComponent<VelkController>();
    v->useControls = player;
    v->Root = root;
    // The EnemyController is what sets a bot apart here, along with its layer and useControls
    // being off.
    if (!player) o->AddComponent<EnemyController>();
    o->SetActive(true);
    v->SetEnabled(false);
    // The part lists are filled by hand with the one body and object there is. A test that adds a
    // hand which must move with the character has to append it to Velk_Parts.
    v->Velk_RBParts = {body};
    v->Velk_Parts = {root};
    return v;
  }

  // Makes up the collision the physics would report, so tests can call the handlers directly and
  // choose the moment and the order. The single contact point decides which way a push goes;
  // relativeVelocity is left for the caller to set. The other object's rigidbody is null if it has
  // none, as with the objects from Tagged().
  static Collision Touch(SceneObject* other, const Vec3& point) {
    Collision c;
    c.gameObject = other;
    c.transform = &other->transform();
    c.rigidbody = other->GetComponent<RigidBody>();
    c.contactCount = 1;
    c.contacts[0].point = point;
    return c;
  }

  // A part below the Root that takes hits; it finds its controller when it starts, in the next frame.
  static BodyImpact* HitPart(VelkController* v) {
    SceneObject* part = SceneObject::Create("Body", &v->Root->transform());
    part->AddComponent<RigidBody>()->useGravity = false;
    return part->AddComponent<BodyImpact>();
  }

  // Stands in for an obstacle, floor or death zone. It has no collider or body, since the handlers
  // are only given a made-up collision and judge it by its tag and layer.
  static SceneObject* Tagged(const char* name, const char* tag, int layer = Layers::kDefault) {
    SceneObject* o = SceneObject::Create(name);
    o->SetTag(tag);
    o->SetLayer(layer);
    return o;
  }
};

TEST_F(ContactsTest, HitWindowLastsHalfASecondFromTheLastKnock) {
  VelkController* v = Character(true);
  BodyImpact* impact = HitPart(v);
  SceneObject* sweeper = Tagged("Sweeper", "Rotator");
  Frames(1);  // starts the contact: it finds its controller above it
  ASSERT_EQ(impact->_PlayerVelk.get(), v);

  impact->OnCollisionEnter(Touch(sweeper, Vec3(1, 0, 0)));
  EXPECT_TRUE(v->_GotHit);
  EXPECT_TRUE(v->isRagdoll);
  EXPECT_EQ(v->gameObject()->layer(), Layers::kRagdoll);
  Frames(15);  // 0.3 s
  EXPECT_TRUE(v->_GotHit);
  impact->OnCollisionEnter(Touch(sweeper, Vec3(1, 0, 0)));  // knocked again: the window starts over
  // By now 0.7 s have passed since the first knock, so a window that was not restarted would have
  // closed already.
  Frames(20);                                               // 0.4 s after the second knock
  EXPECT_TRUE(v->_GotHit);
  // Six more frames make 26 since the second knock, one past the 25 that fill the half second.
  Frames(6);  // 0.52 s
  EXPECT_FALSE(v->_GotHit);
}

// A hard impact knocks out without a hit window; a sweeper that goes on touching pushes every step and holds
// the window open, but knocks out only a character not already in it.
TEST_F(ContactsTest, ImpactsAndLastingSweeperTouchesKnockOutByTheirRules) {
  // The limit is compared with the length of the relative velocity and must be exceeded: (12, 16)
  // has length 20 and does nothing, while (12, 16.5) has 20.4 and knocks out. The last two rows
  // differ only in the hit window, and the push of 75 is the same in both.
  struct Case {
    const char* name;
    bool sweeperStays;  // else a plain impact begins
    Vec3 relativeVelocity;
    bool canBeKnockedOutByImpact;
    float limit;
    bool inHitWindow;  // knocked a moment ago, still upright
    bool knockedOut, hitWindow;
    float push;  // speed the root is given away from the contact
  } cases[] = {
      {"an impact above the limit", false, {12, 16.5f, 0}, true, 20, false, true, false, 0},
      {"an impact at the limit", false, {12, 16, 0}, true, 20, false, false, false, 0},
      {"an impact under a raised limit", false, {0, 30, 0}, true, 40, false, false, false, 0},
      {"an impact on a body impacts cannot knock out", false, {0, 60, 0}, false, 20, false, false, false, 0},
      {"a sweeper still touching, out of the window", true, {0, 0, 0}, true, 20, false, true, true, 75},
      {"a sweeper still touching, in the window", true, {0, 0, 0}, true, 20, true, false, true, 75},
  };
  for (const Case& c : cases) {
    VelkController* v = Character(true);
    v->canBeKnockoutByImpact = c.canBeKnockedOutByImpact;
    v->requiredForceToBeKO = c.limit;
    // Set directly, which marks the character as hit without making it limp. This is the one way
    // to see that a sweeper's touch does not knock out again inside the window.
    v->_GotHit = c.inHitWindow;
    BodyImpact* body = HitPart(v);
    // Both contacts sit on the same part, but each case calls only the one it is about, so the
    // result cannot come from the other.
    auto* impact = body->gameObject()->AddComponent<ImpactContact>();
    impact->Velk_Player = v;
    Frames(1);
    Collision touch =
        Touch(Tagged(c.sweeperStays ? "Sweeper" : "Crate", c.sweeperStays ? "Rotator" : "Untagged"),
              Vec3(-1, 0, 0));
    touch.relativeVelocity = c.relativeVelocity;
    if (c.sweeperStays)
      body->OnCollisionStay(touch);
    else
      impact->OnCollisionEnter(touch);
    // The push goes to the body and shows in its velocity only after a step.
    Frames(1);
    EXPECT_EQ(v->isRagdoll, c.knockedOut) << c.name;
    EXPECT_EQ(v->Root->layer(), c.knockedOut ? Layers::kRagdoll : Layers::kPlayer) << c.name;
    EXPECT_EQ(v->_GotHit, c.hitWindow) << c.name;
    EXPECT_NEAR(v->Root->GetComponent<RigidBody>()->velocity().x, c.push, 1) << c.name;
    Destroy(v->gameObject());
    Frames(1);
  }
}

// Fifty steps of 0.02 s make the full second of contact. The window has to be renewed by the
// touches themselves, as it would otherwise run out halfway.
TEST_F(ContactsTest, ASweeperTouchingForASecondKeepsTheHitWindowOpenUntilHalfASecondAfter) {
  VelkController* v = Character(true);
  BodyImpact* body = HitPart(v);
  SceneObject* sweeper = Tagged("Sweeper", "Rotator");
  RigidBody* root = v->Root->GetComponent<RigidBody>();
  Frames(1);
  for (int step = 0; step < 50; ++step) {
    // Zeroed before each touch, so every step must supply the whole 75 again and nothing is
    // carried over from the step before.
    root->SetVelocity(Vec3(0));
    // The contact point moves along with the root, one unit behind it, so the push keeps pointing
    // along +x.
    body->OnCollisionStay(Touch(sweeper, v->Root->transform().position() - Vec3(1, 0, 0)));
    Frames(1);
    ASSERT_TRUE(v->_GotHit) << "step " << step;
    ASSERT_TRUE(v->isRagdoll) << "step " << step;
    ASSERT_NEAR(root->velocity().x, 75, 1) << "pushed at step " << step;
  }
  Frames(24);  // 0.48 s after the last touch
  EXPECT_TRUE(v->_GotHit);
  Frames(2);
  EXPECT_FALSE(v->_GotHit);
}

// A character pinned on the arm touches it with many parts at once; each reports the contact, yet the root
// takes one push a step (else it gathered 75 m/s per part and left the world, never to count as fallen).
TEST_F(ContactsTest, PartsTouchingASweeperInOneStepPushTheRootOnce) {
  VelkController* v = Character(true);
  BodyImpact* chest = HitPart(v);
  BodyImpact* leg = HitPart(v);
  SceneObject* sweeper = Tagged("Sweeper", "Rotator");
  RigidBody* root = v->Root->GetComponent<RigidBody>();
  Frames(1);
  for (int step = 0; step < 3; ++step) {
    // Starting each step from rest shows two things at once: two parts in one step give 75 and not
    // 150, and the limit is lifted again for the next step.
    root->SetVelocity(Vec3(0));
    const Vec3 behind = v->Root->transform().position() - Vec3(1, 0, 0);
    chest->OnCollisionStay(Touch(sweeper, behind));
    leg->OnCollisionStay(Touch(sweeper, behind));
    Frames(1);
    EXPECT_NEAR(root->velocity().x, 75, 1) << "step " << step;
  }
}

// The sweeper sets a speed change of 50 whatever the mass, while fruit gives an impulse of 100,
// which is 20 for the 5 kg root. A change of mass in Character() would alter only the second
// figure.
TEST_F(ContactsTest, KnockOutPushesUseVelocityChangeForSweepersAndImpulseForFruit) {
  struct Case {
    const char* tag;
    float speed;  // expected speed change of the 5 kg root
  } cases[] = {{"Rotator", 50}, {"Fruit", 100 / 5.0f}};
  for (const Case& c : cases) {
    VelkController* v = Character(false);
    auto* impact = v->Root->AddComponent<ImpactContact>();
    impact->Velk_Player = v;
    // The contact lies half a unit above the root as well as to its side, so a push straight away
    // from it would also point down; the check on y below shows that this part is dropped.
    impact->OnCollisionEnter(Touch(Tagged("Obstacle", c.tag), Vec3(-1, 0.5f, 0)));
    EXPECT_TRUE(v->_GotHit) << c.tag;
    Frames(1);
    const Vec3 vel = v->Root->GetComponent<RigidBody>()->velocity();
    EXPECT_NEAR(vel.x, c.speed, c.speed * 0.02f) << c.tag << ": pushed away from the contact";
    EXPECT_NEAR(vel.y, 0, 0.05f) << c.tag << ": the push is horizontal";
    Destroy(v->gameObject());
    Frames(1);
  }
}

TEST_F(ContactsTest, TwoTouchingPartsArePushedApartOncePerTouchUnlessOneHoldsTheOther) {
  // Both parts hear of the touch, as the physics reports it to each; together they give one push of 50. A
  // holder and the character it holds are not bounced apart: the hold pulls them back for the next touch.
  struct Case {
    const char* name;
    int holder;  // -1 nobody holds, 0 a holds b, 1 b holds a
    float push;
  } cases[] = {{"nobody holds", -1, 50}, {"a holds b", 0, 0}, {"b holds a", 1, 0}};
  // The roots are 5 apart in z while the two parts meet at x 0 and 1, so the parts can be judged
  // without the roots in the way. The contact at x 0.5 lies between them, which sends the first
  // along -x and the second along +x.
  for (const Case& c : cases) {
    VelkController* a = Character(false, Vec3(0, 20, 0));
    VelkController* b = Character(false, Vec3(1, 20, 5));
    SceneObject* partA = SceneObject::Create("Body", &a->Root->transform());
    SceneObject* partB = SceneObject::Create("Body", &b->Root->transform());
    for (SceneObject* part : {partA, partB}) part->AddComponent<RigidBody>()->useGravity = false;
    partA->transform().SetPosition(Vec3(0, 20, 0));
    partB->transform().SetPosition(Vec3(1, 20, 0));
    auto* impactA = partA->AddComponent<BodyImpact>();
    auto* impactB = partB->AddComponent<BodyImpact>();
    if (c.holder >= 0) {
      VelkController* holder = c.holder == 0 ? a : b;
      VelkController* held = c.holder == 0 ? b : a;
      SceneObject* hand = SceneObject::Create("LowerLeftArm", &holder->transform());
      hand->transform().SetPosition(held->Root->transform().position() + Vec3(0, 0, 0.5f));
      hand->AddComponent<RigidBody>()->useGravity = false;
      auto* grip = hand->AddComponent<HandContact>();
      grip->Velk_Player = holder;
      // The hand is listed among the holder's parts, as on a full character, so that the hold can
      // be found from the holder.
      holder->Velk_Parts.push_back(hand);
      // For a bot this trigger stands where the player has the grab input: without it the touch
      // below would not take hold.
      holder->_EnemyGrabTrigger = 1;
      Frames(1);
      grip->OnCollisionEnter(Touch(held->Root.get(), hand->transform().position()));
      // Without a real hold the two holding cases would test nothing, so the test stops here if
      // the grab failed.
      ASSERT_TRUE(grip->hasJoint) << c.name;
    }
    Frames(1);
    // Each part gets its own report of the one touch. If both reports pushed both parts, the
    // speeds below would come out at 100.
    impactA->OnCollisionEnter(Touch(partB, Vec3(0.5f, 20, 0)));
    impactB->OnCollisionEnter(Touch(partA, Vec3(0.5f, 20, 0)));
    Frames(1);
    EXPECT_NEAR(partA->GetComponent<RigidBody>()->velocity().x, -c.push, 1) << c.name;
    EXPECT_NEAR(partB->GetComponent<RigidBody>()->velocity().x, c.push, 1) << c.name;
    Destroy(a->gameObject());
    Destroy(b->gameObject());
    Frames(1);
  }
}

// A ground touch ends the airborne state only when isJumping and jumping are both off. Either flag
// alone keeps it, so a foot that still brushes the floor at take-off does not count as having
// landed.
TEST_F(ContactsTest, LandingIsIgnoredDuringTheJumpImpulse) {
  const int ground = LayerMask::NameToLayer("Ground");
  // A missing layer gives a negative number, and then no touch below could count as ground; the
  // test stops before it can mislead.
  ASSERT_GE(ground, 0);
  struct Case {
    const char* name;
    bool isJumping, jumping, inAirAfter;
  } cases[] = {
      {"landing after the jump", false, false, false},
      {"a foot on the ground while the jump is in progress", true, false, true},
      {"during the impulse phase", false, true, true},
  };
  for (const Case& c : cases) {
    VelkController* v = Character(true);
    auto* foot = v->Root->AddComponent<FeetContact>();
    foot->Velk_Player = v;
    v->inAir = true;
    v->isJumping = c.isJumping;
    v->jumping = c.jumping;
    foot->OnCollisionEnter(Touch(Tagged("Floor", "Untagged", ground), Vec3(0)));
    EXPECT_EQ(v->inAir, c.inAirAfter) << c.name;
    Destroy(v->gameObject());
  }
}

// Each sliding tag sets the flag and a push of 0.3 in its direction, and plain ground clears only
// the flag. The vector keeps its last value, so the Untagged row expects SlidingForward's push,
// and the order of the rows matters.
TEST_F(ContactsTest, SlidingSurfacesPushUntilPlainGround) {
  const int ground = LayerMask::NameToLayer("Ground");
  VelkController* v = Character(true);
  auto* foot = v->Root->AddComponent<FeetContact>();
  foot->Velk_Player = v;
  struct Case {
    const char* tag;
    bool pushing;
    Vec3 push;
  } cases[] = {{"SlidingLeft", true, {-0.3f, 0, 0}},
               {"SlidingForward", true, {0, 0, 0.3f}},
               {"Untagged", false, {0, 0, 0.3f}},
               {"SlidingBack", true, {0, 0, -0.3f}},
               {"SlidingRight", true, {0.3f, 0, 0}}};
  // One character and one foot serve all the rows, because what is tested is how each floor
  // changes the state left by the one before.
  for (const Case& c : cases) {
    foot->OnCollisionEnter(Touch(Tagged("Floor", c.tag, ground), Vec3(0)));
    EXPECT_EQ(v->IsAditionalReverceMovement, c.pushing) << c.tag;
    EXPECT_EQ(v->ReverceForceVector, c.push) << c.tag;
  }
}

TEST_F(ContactsTest, DeathColliderRespawnsBehindTheFallOrEliminates) {
  SceneObject* round = SceneObject::Create("Round");
  auto* gc = round->AddComponent<GameController>();
  auto* level = round->AddComponent<Level>();
  SceneObject* cp1 = SceneObject::Create("Checkpoint1");
  cp1->transform().SetPosition(Vec3(0, 0, 20));
  SceneObject* cp2 = SceneObject::Create("Checkpoint2");
  cp2->transform().SetPosition(Vec3(0, 0, 40));
  level->CheckPoints = {&cp1->transform(), &cp2->transform()};
  // This switch separates the two halves of the test: on, a fall leads to a respawn; off, the same
  // touch eliminates.
  level->_CanResetPlayers = true;
  gc->_CurrentLevel = level;
  gc->IsGameStarted = true;
  SceneObject* death = Tagged("Below", "DeathCollider");

  // The fall is at z 39, between the checkpoints at 20 and 40. The second is nearer but ahead, so
  // the respawn must go to the first, raised by 3.
  VelkController* v = Character(false, Vec3(0, -5, 39));
  v->Root->GetComponent<RigidBody>()->SetVelocity(Vec3(4, -6, 2));
  auto* foot = v->Root->AddComponent<FeetContact>();
  foot->Velk_Player = v;
  foot->OnCollisionEnter(Touch(death, Vec3(0, -5, 39)));
  EXPECT_FALSE(v->_IsDead);
  EXPECT_TRUE(v->isRagdoll);
  EXPECT_EQ(v->Root->transform().position(), Vec3(0, 3, 20)) << "the checkpoint at z 40 is ahead of the fall";
  // The sideways speed is dropped so the character does not drift off the checkpoint, while the
  // falling speed of -6 is kept.
  EXPECT_EQ(v->Root->GetComponent<RigidBody>()->velocity(), Vec3(0, -6, 0));

  // Without respawns the character is out: a bot in a race is only marked dead.
  level->_CanResetPlayers = false;
  foot->OnCollisionEnter(Touch(death, Vec3(0, -5, 39)));
  EXPECT_TRUE(v->_IsDead);
  // IsAllreadyWaiting must stay off, because a bot's death in a race does not end the round for
  // the player.
  EXPECT_FALSE(gc->IsAllreadyWaiting);
  const Vec3 before = v->Root->transform().position();
  // A limp body can go on touching the death collider after it is out; a second touch must neither
  // respawn nor move it.
  foot->OnCollisionEnter(Touch(death, Vec3(0, -5, 39)));  // the dead ignore death colliders
  EXPECT_EQ(v->Root->transform().position(), before);
}

TEST_F(ContactsTest, DrowningMovesTheWholeCharacterToTheDrownedLayer) {
  SceneObject* round = SceneObject::Create("Round");
  auto* gc = round->AddComponent<GameController>();
  gc->_CurrentLevel = round->AddComponent<Level>();
  gc->IsGameStarted = true;
  VelkController* v = Character(false, Vec3(0, 5, 0));
  SceneObject* sensor = SceneObject::Create("Sensor", &v->Root->transform());
  // The child starts on a layer different from the root's, so the check at the end shows that the
  // move reaches objects below the root whatever layer they had.
  sensor->SetLayer(Layers::kDefault);
  auto* foot = v->Root->AddComponent<FeetContact>();
  foot->Velk_Player = v;
  // It has the same tag as the death collider in the test before but a different name. The level's
  // respawn switch is left at its default here, and the touch is expected to kill.
  SceneObject* water = Tagged("water", "DeathCollider");
  foot->OnCollisionEnter(Touch(water, Vec3(0, 5, 0)));
  EXPECT_TRUE(v->_IsDead);
  EXPECT_EQ(v->gameObject()->layer(), Layers::kDrowned);
  EXPECT_EQ(v->Root->layer(), Layers::kDrowned);
  EXPECT_EQ(sensor->layer(), Layers::kDrowned);
}

TEST_F(ContactsTest, TutorialRespawnPointDependsOnTheStep) {
  SceneObject* tut = SceneObject::Create("Tutorial");
  auto* tl = tut->AddComponent<TutorialLevel>();
  // The feet are given no reference to the tutorial, so it must be the shared instance before any
  // contact is tried.
  ASSERT_EQ(TutorialLevel::Instance(), tl);
  tl->_CurrentLevel = tut->AddComponent<Level>();
  tl->_CurrentLevel->_CanResetPlayers = true;
  SceneObject* a = SceneObject::Create("SpawnA");
  a->transform().SetPosition(Vec3(0, 0, 30));
  SceneObject* b = SceneObject::Create("SpawnB");
  b->transform().SetPosition(Vec3(0, 0, 60));
  tl->SpawnPoints = {&a->transform(), &b->transform()};
  SceneObject* death = Tagged("Below", "DeathCollider");
  VelkController* v = Character(true);
  v->StartPosition = Vec3(0, 1, 0);
  auto* foot = v->Root->AddComponent<FeetContact>();
  foot->Velk_Player = v;
  struct Case {
    int step;
    Vec3 target;
  } cases[] = {{0, {0, 4, 0}}, {1, {0, 3, 30}}, {2, {0, 3, 30}}, {3, {0, 3, 60}}, {4, {0, 3, 60}}};
  // Step 0 goes back to the start position, steps 1 and 2 to the first spawn point, steps 3 and 4
  // to the second, all raised by 3. The contact stays at z 10, ahead of which both spawn points
  // lie, so here the step decides and not the distance.
  for (const Case& c : cases) {
    tl->_StepIndex = c.step;
    foot->OnCollisionEnter(Touch(death, Vec3(0, -5, 10)));
    EXPECT_EQ(v->Root->transform().position(), c.target) << "step " << c.step;
    EXPECT_FALSE(v->_IsDead);
  }
  // A dummy that falls is out and counts as dropped.
  VelkController* dummy = Character(false);
  auto* dummyFoot = dummy->Root->AddComponent<FeetContact>();
  dummyFoot->Velk_Player = dummy;
  dummyFoot->OnCollisionEnter(Touch(death, Vec3(0, -5, 10)));
  EXPECT_TRUE(dummy->_IsDead);
  EXPECT_EQ(tl->_TargetDroped, 1);
  // The tutorial is reached through a shared instance, so it is removed here to keep it from
  // taking part in later tests.
  Destroy(tut);
}

// Takes one hand through a whole grab: refused without the input, joined with it, kept for several
// frames, then released and thrown. The box row shows the force of 1 on 2 kg, a speed of 0.5; the
// bot row shows 150 on 5 kg, a speed of 30, along with the knock-out.
TEST_F(ContactsTest, PlayerHandHoldsWhileGrabIsHeldAndThrowsOnRelease) {
  VelkController* player = Character(true);
  SceneObject* handObject = SceneObject::Create("LeftHand", &player->transform());
  handObject->SetLayer(Layers::kPlayer);
  auto* handBody = handObject->AddComponent<RigidBody>();
  handBody->useGravity = false;
  // A kinematic hand is not pulled along by what it holds, so it stays at the origin and the throw
  // goes along +x, towards the held body at x 1.
  handBody->isKinematic = true;
  auto* hand = handObject->AddComponent<HandContact>();
  hand->Velk_Player = player;
  hand->Left = true;
  Frames(1);

  struct Case {
    const char* name;
    bool bot;         // the held thing is an upright bot, else a plain box
    float speed;      // expected speed of the held body after the throw
    bool knockedOut;  // the held character gets the hit window
  } cases[] = {{"a box gets a nudge of 1", false, 1 / 2.0f, false},
               {"an upright bot flies", true, 150 / 5.0f, true}};
  for (const Case& c : cases) {
    RigidBody* held = nullptr;
    VelkController* bot = nullptr;
    if (c.bot) {
      bot = Character(false, Vec3(1, 0, 0));
      held = bot->Root->GetComponent<RigidBody>();
    } else {
      SceneObject* box = Tagged("Box", "CanBeGrabbed");
      box->transform().SetPosition(Vec3(1, 0, 0));
      held = box->AddComponent<RigidBody>();
      held->mass = 2;
      held->useGravity = false;
    }
    // The same touch is made twice, first with the input at 0 and then at 1, so the input alone
    // accounts for the difference.
    Input::SetAxisOverride("Grab", 0);
    hand->OnCollisionEnter(Touch(held->gameObject(), Vec3(0.5f, 0, 0)));
    EXPECT_FALSE(hand->hasJoint) << c.name << ": no grab without the grab input";
    Input::SetAxisOverride("Grab", 1);
    hand->OnCollisionEnter(Touch(held->gameObject(), Vec3(0.5f, 0, 0)));
    ASSERT_TRUE(hand->hasJoint) << c.name;
    ASSERT_NE(handObject->GetComponent<FixedJoint>(), nullptr);
    // The joint sits on the hand and points to the held body, so it is the hand that has to be
    // searched for it.
    EXPECT_EQ(handObject->GetComponent<FixedJoint>()->connectedBody.get(), held);
    Frames(5);
    EXPECT_TRUE(hand->hasJoint) << c.name << ": held while the input is held";

    Input::SetAxisOverride("Grab", 0);
    // One frame is enough for the hand to notice the release and forget the body. The joint
    // component itself is looked for only after two more.
    Frames(1);
    EXPECT_FALSE(hand->hasJoint) << c.name;
    EXPECT_EQ(hand->GrabedBody.get(), nullptr) << c.name;
    Frames(2);
    EXPECT_EQ(handObject->GetComponent<FixedJoint>(), nullptr) << c.name << ": the joint is gone";
    const Vec3 vel = held->velocity();
    EXPECT_NEAR(vel.x, c.speed, c.speed * 0.05f) << c.name << ": thrown away from the hand";
    if (bot) {
      EXPECT_EQ(c.knockedOut, bot->isRagdoll) << c.name;
      EXPECT_EQ(c.knockedOut, bot->_GotHit) << c.name;
      Frames(25);
      EXPECT_FALSE(bot->_GotHit) << c.name << ": the hand ends the hit window after 0.5 s";
    }
    // The held body of a bot is its Root part, so the way to the top of the hierarchy is needed to
    // remove the whole bot; for the box it is the box itself.
    Destroy(held->gameObject()->transform().root()->gameObject());
    Frames(1);
  }
}

TEST_F(ContactsTest, PlayerHandNeverGrabsItsOwnLayer) {
  VelkController* player = Character(true);
  SceneObject* handObject = SceneObject::Create("RightHand", &player->transform());
  handObject->AddComponent<RigidBody>()->isKinematic = true;
  auto* hand = handObject->AddComponent<HandContact>();
  hand->Velk_Player = player;
  // The input is held and the target has the tag for grabbing, which leaves the shared player
  // layer as the reason for the refusal.
  Input::SetAxisOverride("Grab", 1);
  hand->OnCollisionEnter(Touch(player->Root.get(), Vec3(0)));
  EXPECT_FALSE(hand->hasJoint);
}

// A character put back at a checkpoint while a bot holds it, or while it holds someone, would drag the other
// along across the course and fling both.
TEST_F(ContactsTest, MovingACharacterBreaksEveryGrabOnItOrByIt) {
  // The break has to work from both ends: once the held character is moved and once the holder.
  for (bool holderMoves : {false, true}) {
    VelkController* holder = Character(false, Vec3(0, 0, 30));
    VelkController* held = Character(false, Vec3(2, 0, 30));
    holder->_EnemyGrabTrigger = 1;
    SceneObject* o = SceneObject::Create("Hand", &holder->transform());
    o->transform().SetPosition(Vec3(0.9f, 0, 30));
    o->AddComponent<RigidBody>()->useGravity = false;
    auto* hand = o->AddComponent<HandContact>();
    hand->Velk_Player = holder;
    holder->Velk_Parts.push_back(o);  // the hand goes where its character goes
    Frames(1);
    hand->OnCollisionEnter(Touch(held->Root.get(), Vec3(1, 0, 30)));
    ASSERT_TRUE(hand->hasJoint);

    VelkController* moved = holderMoves ? holder : held;
    VelkController* stays = holderMoves ? held : holder;
    // Moves the character 30 units down the course in one go. A joint still in place would then
    // pull the other one after it.
    contact::MoveRoot(*moved, Vec3(0, 3, 0));
    EXPECT_FALSE(hand->hasJoint) << "holder moves " << holderMoves;
    EXPECT_EQ(hand->GrabedBody.get(), nullptr);
    // Checked without a frame in between: unlike after a throw, the joint must be gone at once,
    // before the next physics step can act on it.
    EXPECT_EQ(o->GetComponent<FixedJoint>(), nullptr);
    Frames(5);
    EXPECT_NEAR(stays->Root->transform().position().z, 30, 0.1f) << "nobody is dragged along";
    // When the holder moves, its hand rightly goes along as one of its parts, so this holds only
    // when the held character was the one moved.
    if (!holderMoves) {
      EXPECT_NEAR(o->transform().position().z, 30, 0.1f) << "the hand is not dragged either";
    }
    Destroy(holder->gameObject());
    Destroy(held->gameObject());
    Frames(1);
  }
}

TEST_F(ContactsTest, BotHandsHoldOnlyOtherUprightCharactersAndBounceApart) {
  VelkController* a = Character(false);
  VelkController* b = Character(false, Vec3(2, 0, 0));
  a->_EnemyGrabTrigger = 1;
  // Builds a free hand for a character at a given place. It is not added to Velk_Parts, as nothing
  // here moves a whole character.
  auto makeHand = [](VelkController* v, const Vec3& at) {
    SceneObject* o = SceneObject::Create("Hand", &v->transform());
    o->transform().SetPosition(at);
    auto* body = o->AddComponent<RigidBody>();
    body->useGravity = false;
    auto* hand = o->AddComponent<HandContact>();
    hand->Velk_Player = v;
    return hand;
  };
  HandContact* handA = makeHand(a, Vec3(0.9f, 0, 0));
  makeHand(b, Vec3(1.1f, 0, 0));  // the other bot's hand, in the way of nothing
  Frames(1);
  // The trigger is already on, so only the rule against holding itself can refuse this touch.
  handA->OnCollisionEnter(Touch(a->Root.get(), Vec3(0)));
  EXPECT_FALSE(handA->hasJoint) << "a bot never holds itself";
  handA->OnCollisionEnter(Touch(b->Root.get(), Vec3(1, 0, 0)));
  EXPECT_TRUE(handA->hasJoint);
  // The remembered character is wiped before the release, so the throw has to work out from the
  // held body whom to mark as hit.
  handA->_GrabedPlayerVelk = nullptr;
  a->_EnemyGrabTrigger = 0;
  // Called directly, so the release is seen without a physics step in between.
  handA->Update();
  EXPECT_FALSE(handA->hasJoint);
  EXPECT_TRUE(b->_GotHit) << "the throw finds the held character from the held body";

  // Both hands hear of a touch; together they give one push of 50, whichever hears first, and the same
  // when one of them is the player's, whose hand leaves the bouncing to the bot's.
  for (bool playerFirst : {false, true}) {
    // Both orders are tried because the first hand to hear must not leave a second push for the
    // other: with the contact at x 11 between them, each hand must end at 50 and not 100.
    for (bool reversed : {false, true}) {
      VelkController* c = Character(playerFirst);
      VelkController* d = Character(false, Vec3(2, 0, 0));
      HandContact* handC = makeHand(c, Vec3(10.9f, 0, 0));
      HandContact* handD = makeHand(d, Vec3(11.1f, 0, 0));
      Frames(1);
      if (reversed) handD->OnCollisionEnter(Touch(handC->gameObject(), Vec3(11, 0, 0)));
      handC->OnCollisionEnter(Touch(handD->gameObject(), Vec3(11, 0, 0)));
      if (!reversed) handD->OnCollisionEnter(Touch(handC->gameObject(), Vec3(11, 0, 0)));
      Frames(1);
      EXPECT_NEAR(handC->rb->velocity().x, -50, 1) << "player " << playerFirst << " reversed " << reversed;
      EXPECT_NEAR(handD->rb->velocity().x, 50, 1) << "player " << playerFirst << " reversed " << reversed;
      Destroy(c->gameObject());
      Destroy(d->gameObject());
      Frames(1);
    }
  }
}

}  // namespace
}  // namespace wobble
