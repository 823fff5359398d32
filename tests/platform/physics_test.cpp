// The physics layer: rays, contact and trigger notices, layers, kinematic pushes, colliders that go away,
// force modes and template fields.
#include "core/layers.hpp"
#include "platform/physics_fixture.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {
namespace {

using namespace physics_test;

// ---------------------------------------------------------------- rays

TEST_F(PhysicsTest, RayHitsTheNearestColliderOfTheMaskedLayersOnly) {
  // The unit boxes reach half a unit either side of their centres, so a ray along +x from the
  // origin enters them at 4.5, 9.5, 14.5 and 2999.5.
  Box("near", Vec3(5, 0, 0), Vec3(1), 0, 0);
  SceneObject* mid = Box("mid", Vec3(10, 0, 0), Vec3(1), 0, Layers::kGround);
  Box("far", Vec3(15, 0, 0), Vec3(1), 0, 0);
  Box("very far", Vec3(3000, 0, 0), Vec3(1), 0, Layers::kObstacles);
  struct Case {
    Vec3 origin;
    int mask;
    float maxDistance;
    const char* hit;  // null: nothing
    float distance;
  } cases[] = {
      {{0, 0, 0}, Physics::kAllLayers, Physics::kInfinity, "near", 4.5f},
      {{0, 0, 0}, 1 << Layers::kGround, Physics::kInfinity, "mid", 9.5f},
      {{0, 0, 0}, LayerMask::GetMask("Ground"), 9.0f, nullptr, 0},
      {{0, 0, 0}, 1 << Layers::kObstacles, Physics::kInfinity, "very far", 2999.5f},
      {{5, 0, 0}, Physics::kAllLayers, Physics::kInfinity, "mid", 4.5f},  // starts inside "near"
      {{10.2f, 0, 0}, Physics::kAllLayers, 100, "far", 4.3f},             // starts inside "mid"
      {{0, 2, 0}, Physics::kAllLayers, Physics::kInfinity, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ray from x ") + std::to_string(c.origin.x) + " mask " + std::to_string(c.mask));
    // Each ray runs along +x, which is why the checks below can expect the hit at origin.x +
    // distance and a normal of -1 on x.
    auto hit = Physics::Raycast(c.origin, Vec3(1, 0, 0), c.maxDistance, c.mask);
    ASSERT_EQ(hit.has_value(), c.hit != nullptr);
    if (!hit) continue;
    EXPECT_EQ(hit->gameObject->name(), c.hit);
    // The tolerance grows with distance because float precision does not keep a fixed absolute
    // error: 0.0045 at 4.5 units, about 3 units at 2999.5.
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f * std::max(1.0f, c.distance));
    EXPECT_NEAR(hit->point.x, c.origin.x + c.distance, 1e-3f * std::max(1.0f, c.distance));
    EXPECT_NEAR(hit->normal.x, -1, 1e-4f);
    EXPECT_EQ(hit->collider.get(), hit->gameObject->GetComponent<Collider>());
  }
  // The direction has length 2 on purpose: the limit is still enough for the three near boxes, the
  // last entered at 14.5, while the one at 2999.5 stays out of reach. The hits are expected
  // nearest first.
  const auto all = Physics::RaycastAll(Vec3(0), Vec3(2, 0, 0), 20);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].gameObject->name(), "near");
  EXPECT_EQ(all[1].gameObject.get(), mid);
  EXPECT_EQ(all[2].gameObject->name(), "far");
}

// Floors of any size are hit up to their edges by rays straight down, and by slanted ones.
TEST_F(PhysicsTest, RaysHitWideFloorsUpToTheirEdges) {
  for (float width : {10.0f, 1000.0f, 2000.0f, 10000.0f}) {
    SceneObject* floor = Box("floor", Vec3(0, -0.5f, 0), Vec3(width, 1, width), 0, Layers::kGround);
    Steps(1);
    for (float edge : {0.0f, 0.5f, 0.9f, 0.999f})
      for (const Vec3& dir : {Vec3(0, -1, 0), Math::Normalized(Vec3(0.3f, -1, 0.2f))}) {
        SCOPED_TRACE("width " + std::to_string(width) + " at " + std::to_string(edge) + " of the half width");
        const float half = width / 2;
        // For a width of 10 and edge 0.999 this aims at x = 0.999 * 5 - 0.05 = 4.945, just inside
        // the edge at 5.
        const Vec3 aim(edge * half - 0.05f, 0, -edge * half + 0.05f);  // on the top face, off the rounded rim
        // Goes back along the ray until it is 2.5 above the top face. The slanted direction has y
        // of about -0.941, so its ray is about 2.66 long, well within the limit of 10.
        const Vec3 origin = aim - dir * (2.5f / -dir.y);
        auto hit = Physics::Raycast(origin, dir, 10, 1 << Layers::kGround);
        ASSERT_TRUE(hit.has_value());
        // The sideways tolerance stays at 0.001 up to a half width of 100 and then grows with it,
        // to 0.05 for the widest floor.
        EXPECT_NEAR(hit->point.x, aim.x, 1e-3f * std::max(1.0f, half / 100));
        EXPECT_NEAR(hit->point.y, 0, 1e-3f);
        EXPECT_NEAR(hit->distance, 2.5f / -dir.y, 1e-3f);
        EXPECT_NEAR(hit->normal.y, 1, 1e-4f);
      }
    // Destroy takes effect at the end of a frame, so a step has to pass before the next floor is
    // built in the same place; otherwise the two would overlap.
    Destroy(floor);
    Steps(1);
  }
}

TEST_F(PhysicsTest, RaysSeeShapesBodiesTriggersAndMeshFrontFaces) {
  SceneObject* trigger = Box("trigger", Vec3(0, 0, 3), Vec3(1), 0);
  trigger->GetComponent<BoxCollider>()->isTrigger = true;
  SceneObject* body = SceneObject::Create("body");
  // With the body at z = 10, the child sphere sits at z = 9 and its front at 8.5, straight behind
  // the trigger. The other collider sits 3 units higher, out of that ray's way.
  body->transform().SetPosition(Vec3(0, 0, 10));
  body->AddComponent<RigidBody>()->useGravity = false;
  SceneObject* child = SceneObject::Create("child", &body->transform());
  child->transform().SetLocalPosition(Vec3(0, 0, -1));
  child->AddComponent<SphereCollider>()->radius = 0.5f;
  SceneObject* other = SceneObject::Create("other", &body->transform());
  other->transform().SetLocalPosition(Vec3(0, 3, 0));
  other->AddComponent<CapsuleCollider>();
  SceneObject* tile = SceneObject::Create("tile");
  tile->transform().SetPosition(Vec3(0, -3, 0));
  tile->AddComponent<MeshCollider>()->SetHexagonalPrism(1, 0.4f);
  tile->GetComponent<MeshCollider>()->convex = true;
  SceneObject* floor = SceneObject::Create("floor");
  floor->transform().SetPosition(Vec3(0, -10, 0));
  // The indices are ordered so that the cross product of a triangle's first and second edge points
  // up, which makes the top the front face. Swapping two indices of a triangle would turn it over
  // and break the last two floor checks.
  floor->AddComponent<MeshCollider>()->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                               {0, 2, 1, 0, 3, 2});

  auto hit = Physics::Raycast(Vec3(0), Vec3(0, 0, 1));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), trigger);
  hit = Physics::Raycast(Vec3(0), Vec3(0, 0, 1), Physics::kInfinity, Physics::kAllLayers,
                         QueryTriggerInteraction::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), child);
  // A hit on a compound body names the child that holds the collider as its object, but the body
  // and the body's own transform as rigidbody and transform.
  EXPECT_EQ(hit->rigidbody.get(), body->GetComponent<RigidBody>());
  EXPECT_EQ(hit->transform.get(), &body->transform());
  EXPECT_NEAR(hit->distance, 8.5f, 1e-3f);
  // From the side of the body's second collider.
  hit = Physics::Raycast(Vec3(-5, 3, 10), Vec3(1, 0, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), other);
  EXPECT_NEAR(hit->distance, 4.5f, 2e-3f);
  // Down onto the hexagon (its top at y = -2.8, hull margin included), from inside it onto the floor.
  hit = Physics::Raycast(Vec3(0.3f, 0, 0.2f), Vec3(0, -1, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), tile);
  // The prism's top is 0.2 above its centre at y = -3 and the hull margin adds 0.01, so the ray
  // really enters near 2.79; the wide tolerance allows for that.
  EXPECT_NEAR(hit->distance, 2.8f, 0.015f);
  // The ray starts at the tile's centre height. A convex shape is not reported from inside, so the
  // ray goes on to the floor 7 units below.
  hit = Physics::Raycast(Vec3(0.3f, -3, 0.2f), Vec3(0, -1, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), floor);
  EXPECT_NEAR(hit->distance, 7, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1, 1e-4f);
  // The floor's back face is not hit from below.
  EXPECT_FALSE(Physics::Raycast(Vec3(2, -20, 2), Vec3(0, 1, 0), 15));
}

// ---------------------------------------------------------------- contacts

TEST_F(PhysicsTest, LandingRestingAndLiftingGiveOneBeginAStayEachStepAndOneEnd) {
  SceneObject* ground = Ground();
  auto* groundLog = ground->AddComponent<ContactLog>();
  SceneObject* box = Box("box", Vec3(0, 1.5f, 0), Vec3(1), 2);
  auto* log = box->AddComponent<ContactLog>();
  int landedAt = -1;
  // The box's underside starts 1 unit up and needs about 0.45 s, or 23 steps, to land. Stopping at
  // the first notice keeps the checks below on the landing step itself.
  for (int i = 0; i < 60 && landedAt < 0; ++i) {
    Steps(1);
    if (log->enters) landedAt = i;
  }
  ASSERT_GE(landedAt, 0);
  EXPECT_EQ(log->enters, 1);
  EXPECT_EQ(log->firstEnter.gameObject.get(), ground);
  EXPECT_GT(log->firstEnter.contactCount, 0);
  // A contact normal points towards the object that hears the notice, so the box sees +1 on y here
  // and the ground, below, sees -1 for the same contact.
  EXPECT_NEAR(log->firstEnter.GetContact(0).normal.y, 1, 1e-3f);
  EXPECT_NEAR(log->firstEnter.GetContact(0).point.y, 0, 0.1f) << "within a step's fall";
  // A fall of 1 unit gives sqrt(2 * 9.81 * 1) = 4.43. One step of gravity changes the speed by
  // about 0.2, so the tolerance covers landing a step early or late.
  EXPECT_NEAR(glm::length(log->firstEnter.relativeVelocity), std::sqrt(2 * 9.81f * 1.0f), 0.25f);
  EXPECT_GT(log->firstEnter.relativeVelocity.y, 0) << "the ground comes up at the falling box";
  EXPECT_EQ(groundLog->enters, 1);
  EXPECT_NEAR(groundLog->firstEnter.GetContact(0).normal.y, -1, 1e-3f);
  EXPECT_EQ(groundLog->firstEnter.gameObject.get(), box);
  EXPECT_EQ(groundLog->firstEnter.rigidbody.get(), box->GetComponent<RigidBody>());

  // Resting (the box goes to sleep on the way): one stay per step.
  const int staysBefore = log->stays;
  // A sleeping body must still give its stay notices, so the count has to match the steps exactly
  // even though the box dozes off partway.
  Steps(200);
  EXPECT_EQ(log->stays - staysBefore, 200);
  EXPECT_EQ(log->enters, 1);
  EXPECT_EQ(log->exits, 0);
  EXPECT_TRUE(box->GetComponent<RigidBody>()->IsSleeping());

  // Lifted clear: one end, and no more stays.
  box->transform().SetPosition(Vec3(0, 3, 0));
  Steps(1);
  EXPECT_EQ(log->exits, 1);
  EXPECT_EQ(groundLog->exits, 1);
  // Counted after the exit so that a stay given later, by a contact that was not fully dropped,
  // would show up.
  const int staysAtEnd = log->stays;
  Steps(5);
  EXPECT_EQ(log->stays, staysAtEnd);
  EXPECT_EQ(log->order.front(), "enter");
  EXPECT_EQ(log->order.back(), "exit");
}

TEST_F(PhysicsTest, TriggerReportsEnterStayAndExitOnBothSidesAndPushesNothing) {
  SceneObject* zone = Box("zone", Vec3(0, 0, 5), Vec3(2), 0);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  SceneObject* ball = SceneObject::Create("ball");
  ball->AddComponent<SphereCollider>()->radius = 0.25f;
  auto* rb = ball->AddComponent<RigidBody>();
  // Without gravity the ball keeps a straight line along z at 0.1 units per step, so the number of
  // steps it overlaps the zone can be worked out.
  rb->useGravity = false;
  rb->angularDrag = 0;
  auto* ballLog = ball->AddComponent<ContactLog>();
  rb->SetVelocity(Vec3(0, 0, 5));
  // The zone covers z from 4 to 6 and the ball has radius 0.25, so they overlap while its centre
  // runs from 3.75 to 6.25. After 100 steps it is at 10, well clear, and the exit has been given.
  Steps(100);
  // 2.5 units of overlap at 5 units per second: 25 steps, give or take the edges.
  for (ContactLog* l : {zoneLog, ballLog}) {
    EXPECT_EQ(l->triggerEnters, 1);
    EXPECT_EQ(l->triggerExits, 1);
    // The step that gives the enter does not also count as a stay, which leaves 24 of the 25
    // overlapping steps.
    EXPECT_NEAR(l->triggerStays, 24, 2);
    EXPECT_EQ(l->enters, 0);
    EXPECT_EQ(l->order.front(), "tenter");
    EXPECT_EQ(l->order.back(), "texit");
  }
  EXPECT_EQ(zoneLog->lastTrigger.get(), ball->GetComponent<Collider>());
  EXPECT_EQ(ballLog->lastTrigger.get(), zone->GetComponent<Collider>());
  // An unchanged speed shows that the trigger did not slow or push the ball on its way through.
  EXPECT_NEAR(rb->velocity().z, 5, 1e-3f);
}

TEST_F(PhysicsTest, StaticTriggersIgnoreStaticCollidersAndBodiesMayCarryTriggers) {
  Ground();
  SceneObject* zone = Box("zone", Vec3(0, 0, 0), Vec3(4), 0);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  // A body with a trigger child: the child's notices come to the child and to the body's object.
  SceneObject* body = Box("body", Vec3(0, 1, 8), Vec3(0.5f), 1);
  auto* bodyLog = body->AddComponent<ContactLog>();
  SceneObject* sensor = SceneObject::Create("sensor", &body->transform());
  sensor->AddComponent<SphereCollider>()->isTrigger = true;
  // The radius is smaller than the box's half size of 0.25, so the sensor stays above the ground
  // the box rests on and the ground adds nothing to the trigger counts below.
  sensor->GetComponent<SphereCollider>()->radius = 0.2f;
  auto* sensorLog = sensor->AddComponent<ContactLog>();
  Steps(20);
  EXPECT_EQ(zoneLog->triggerEnters, 0) << "the ground is static";
  // Moves the body from z = 8, outside the zone, to z = 1, well inside its reach of 2 units, so
  // that box and sensor enter together.
  body->GetComponent<RigidBody>()->SetPosition(Vec3(0, 0.5f, 1));
  Steps(2);
  EXPECT_EQ(sensorLog->triggerEnters, 1);
  EXPECT_EQ(sensorLog->lastTrigger.get(), zone->GetComponent<Collider>());
  EXPECT_EQ(bodyLog->triggerEnters, 2) << "its own box and its sensor both entered";
  // The zone counts colliders, not bodies: the box and the sensor of one body give two enters.
  EXPECT_EQ(zoneLog->triggerEnters, 2);
}

TEST_F(PhysicsTest, CompoundBodyHearsAboutItsChildCollidersContacts) {
  Ground();
  SceneObject* body = SceneObject::Create("body");
  body->transform().SetPosition(Vec3(0, 1, 0));
  body->AddComponent<RigidBody>()->mass = 3;
  auto* bodyLog = body->AddComponent<ContactLog>();
  SceneObject* foot = SceneObject::Create("foot", &body->transform());
  // The foot is 0.2 thick and centred 0.5 below the body, so its underside is 0.6 below. That is
  // the height at which the body comes to rest.
  foot->transform().SetLocalPosition(Vec3(0, -0.5f, 0));
  foot->AddComponent<BoxCollider>()->size = Vec3(1, 0.2f, 1);
  auto* footLog = foot->AddComponent<ContactLog>();
  SceneObject* head = SceneObject::Create("head", &body->transform());
  head->transform().SetLocalPosition(Vec3(0, 0.5f, 0));
  head->AddComponent<SphereCollider>()->radius = 0.3f;
  auto* headLog = head->AddComponent<ContactLog>();
  Steps(60);
  EXPECT_EQ(footLog->enters, 1);
  EXPECT_EQ(headLog->enters, 0);
  EXPECT_EQ(bodyLog->enters, 1);
  // The body's object has no collider of its own, so thisCollider is how its listener can tell
  // which child made the contact.
  EXPECT_EQ(bodyLog->firstEnter.GetContact(0).thisCollider.get(), foot->GetComponent<Collider>());
  EXPECT_EQ(bodyLog->firstEnter.gameObject->name(), "ground");
  EXPECT_NEAR(body->transform().position().y, 0.6f, 0.02f) << "rests on its foot";
}

// ---------------------------------------------------------------- layers

struct MatrixCase {
  // The layers of the dropped box and of the floor under it.
  int falling, floor;
  bool ignore;  // set in the matrix before the drop
  bool lands;
};

class MatrixTest : public PhysicsTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(MatrixTest, LayersThatDoNotCollidePassThroughEachOther) {
  const MatrixCase& p = GetParam();
  // Set before either object exists, and not undone here. The last two rows use the same pair of
  // layers with opposite results, so they also rely on the matrix starting fresh in each test.
  if (p.ignore) Physics::IgnoreLayerCollision(p.falling, p.floor);
  Ground(p.floor);
  SceneObject* box = Box("box", Vec3(0, 1, 0), Vec3(0.5f), 1, p.falling);
  // One second of free fall covers about 4.9 units, so a box that passes the floor ends near -3.9,
  // far from the 0.25 at which one that lands comes to rest.
  Steps(50);
  if (p.lands)
    EXPECT_NEAR(box->transform().position().y, 0.25f, 0.02f);
  else
    EXPECT_LT(box->transform().position().y, -1.0f);
}

INSTANTIATE_TEST_SUITE_P(Pairs, MatrixTest,
                         ::testing::Values(MatrixCase{Layers::kBot, Layers::kGround, false, true},
                                           MatrixCase{Layers::kDrowned, Layers::kGround, false, false},
                                           MatrixCase{Layers::kRagdoll, Layers::kGround, false, true},
                                           MatrixCase{8, 9, true, false}, MatrixCase{8, 9, false, true}));

TEST_F(PhysicsTest, MovingAnObjectToAnotherLayerTakesEffectAtOnce) {
  Ground();
  SceneObject* box = Box("box", Vec3(0, 0.25f, 0), Vec3(0.5f), 1, Layers::kBot);
  auto* log = box->AddComponent<ContactLog>();
  Steps(10);
  EXPECT_EQ(log->enters, 1);
  // Both layers collide with the ground, so the change must not break the contact and start it
  // again; an exit here would reach listeners as a false lift-off.
  box->SetLayer(Layers::kRagdoll);
  Steps(10);
  EXPECT_EQ(log->exits, 0) << "still on a layer that stands on the ground";
  box->SetLayer(Layers::kDrowned);
  // Cast before any step on purpose: queries must see the new layer at once, while the contact
  // itself ends at the next step.
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 3, 0), Vec3(0, -1, 0), 10, 1 << Layers::kBot));
  Steps(1);
  EXPECT_EQ(log->exits, 1);
  Steps(30);
  EXPECT_LT(box->transform().position().y, -0.5f);
}

TEST_F(PhysicsTest, IgnoredColliderPairsPassThrough) {
  SceneObject* ground = Ground();
  SceneObject* a = Box("a", Vec3(0, 1, 0), Vec3(0.5f), 1);
  SceneObject* b = Box("b", Vec3(3, 1, 0), Vec3(0.5f), 1);
  Physics::IgnoreCollision(*a->GetComponent<Collider>(), *ground->GetComponent<Collider>());
  // Asked with the arguments the other way round from the call that set it, since an ignored pair
  // has no order.
  EXPECT_TRUE(Physics::GetIgnoreCollision(*ground->GetComponent<Collider>(), *a->GetComponent<Collider>()));
  Steps(50);
  EXPECT_LT(a->transform().position().y, -1.0f);
  EXPECT_NEAR(b->transform().position().y, 0.25f, 0.02f);
}

// Ignored pairs are kept per collider pair; a collider that goes takes its pairs along, so rounds that build
// and drop ragdolls do not pile them up, while the pairs of the others stay.
TEST_F(PhysicsTest, ADestroyedColliderTakesItsIgnoredPairsAlong) {
  Collider& ground = *Ground()->GetComponent<Collider>();
  SceneObject* a = Box("a", Vec3(0, 1, 0), Vec3(0.5f), 1);
  SceneObject* b = Box("b", Vec3(3, 1, 0), Vec3(0.5f), 1);
  Collider& cb = *b->GetComponent<Collider>();
  // The checks compare with this count rather than with zero, so pairs that exist beforehand do
  // not matter.
  const size_t before = Physics::IgnoredCollisionPairCount();
  Physics::IgnoreCollision(*a->GetComponent<Collider>(), ground);
  Physics::IgnoreCollision(*a->GetComponent<Collider>(), cb);
  Physics::IgnoreCollision(cb, ground);
  EXPECT_EQ(Physics::IgnoredCollisionPairCount(), before + 3);
  DestroyImmediate(a);
  // Two of the three pairs involved a and go with it; the one between b and the ground is left.
  EXPECT_EQ(Physics::IgnoredCollisionPairCount(), before + 1);
  EXPECT_TRUE(Physics::GetIgnoreCollision(ground, cb)) << "the others' pairs stay";
  Steps(50);
  EXPECT_LT(b->transform().position().y, -1.0f) << "and still pass through";
  // Passing false takes the entry out again instead of storing a pair that is not ignored, so the
  // count returns to where it began.
  Physics::IgnoreCollision(cb, ground, false);
  EXPECT_EQ(Physics::IgnoredCollisionPairCount(), before);
}

// A group ignores every pair among its colliders; parting one pair leaves the others ignored, and a collider
// that joins a grouped body later is not in the group.
TEST_F(PhysicsTest, CollidersIgnoredAsAGroupPassThroughEachOtherUntilAPairIsParted) {
  Ground();
  SceneObject* a = Box("a", Vec3(0, 3, 0), Vec3(1), 1);
  SceneObject* b = Box("b", Vec3(0, 0.5f, 0), Vec3(1), 1);
  SceneObject* c = Box("c", Vec3(5, 0.5f, 0), Vec3(1), 1);
  Collider& ca = *a->GetComponent<Collider>();
  Collider& cb = *b->GetComponent<Collider>();
  Collider& cc = *c->GetComponent<Collider>();
  const size_t before = Physics::IgnoredCollisionPairCount();
  Physics::IgnoreCollisionsAmong({&ca, &cb, &cc});
  // A group of n colliders counts as n * (n - 1) / 2 pairs, so three give 3.
  EXPECT_EQ(Physics::IgnoredCollisionPairCount(), before + 3);
  EXPECT_TRUE(Physics::GetIgnoreCollision(ca, cb) && Physics::GetIgnoreCollision(cb, cc) &&
              Physics::GetIgnoreCollision(cc, ca));
  Steps(100);
  // With their pair ignored, a ends at the same height and place as b, one inside the other.
  EXPECT_NEAR(a->transform().position().y, 0.5f, 0.1f) << "a fell through b onto the ground";

  Physics::IgnoreCollision(ca, cb, false);
  EXPECT_FALSE(Physics::GetIgnoreCollision(ca, cb));
  EXPECT_TRUE(Physics::GetIgnoreCollision(ca, cc) && Physics::GetIgnoreCollision(cb, cc));
  EXPECT_EQ(Physics::IgnoredCollisionPairCount(), before + 2);
  // The box is lifted out of b before the next steps, since the two now collide and would
  // otherwise be pushed apart from a full overlap. Clearing the velocity makes it a plain drop.
  a->transform().SetPosition(Vec3(0, 3, 0));
  a->GetComponent<RigidBody>()->SetVelocity(Vec3(0));
  Steps(100);
  EXPECT_NEAR(a->transform().position().y, 1.5f, 0.1f) << "a now lands on b";

  DestroyImmediate(c);
  // Both pairs still ignored, a with c and b with c, involve c, so destroying it empties the
  // group's share of the count.
  EXPECT_EQ(Physics::IgnoredCollisionPairCount(), before);
}

TEST_F(PhysicsTest, AColliderAddedToAGroupedBodyStillTouchesTheGroup) {
  Ground();
  SceneObject* a = Box("a", Vec3(3, 0.5f, 0), Vec3(1), 1);
  SceneObject* b = Box("b", Vec3(0, 0.5f, 0), Vec3(1), 1);
  Physics::IgnoreCollisionsAmong({a->GetComponent<Collider>(), b->GetComponent<Collider>()});
  Steps(5);  // both rest on the ground: the broadphase has tagged them
  SceneObject* extra = SceneObject::Create("extra");
  // The new part takes its place relative to a, so it covers the same space as a's own box, which
  // is grouped and would pass through b. Coming to rest at 1 + 0.5 = 1.5 can therefore only be the
  // new part's doing.
  extra->transform().SetParent(&a->transform(), false);
  extra->AddComponent<BoxCollider>()->size = Vec3(1);
  a->transform().SetPosition(Vec3(0, 3, 0));
  Steps(100);
  EXPECT_NEAR(a->transform().position().y, 1.5f, 0.1f) << "the added part is not in the group";
}

// ---------------------------------------------------------------- kinematic and static movers

TEST_F(PhysicsTest, KinematicBodyPushesDynamicBodiesAndTurnsDynamicInPlace) {
  Ground();
  SceneObject* pusher = Box("pusher", Vec3(-3, 0.5f, 0), Vec3(1), 5);
  auto* k = pusher->GetComponent<RigidBody>();
  k->isKinematic = true;
  SceneObject* crate = Box("crate", Vec3(0, 0.25f, 0), Vec3(0.5f), 1);
  Steps(5);
  for (int i = 1; i <= 150; ++i) {
    // Moves 0.04 per step, 2 units per second, and ends at x = 3 after 150 steps. The exact check
    // inside the loop shows that pushing the crate does not hold the kinematic body back.
    k->MovePosition(Vec3(-3 + 0.04f * i, 0.5f, 0));
    Steps(1);
    ASSERT_NEAR(pusher->transform().position().x, -3 + 0.04f * i, 1e-4f);
  }
  // The pusher's front is at x = 3.5 now; the crate was shoved ahead of it.
  EXPECT_GT(crate->transform().position().x, 3.6f);
  EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-5f) << "kinematic bodies ignore gravity";
  // Off the ground edge and dynamic: it falls from where it stands.
  k->MovePosition(Vec3(30, 5, 0));
  Steps(1);
  // The last move covered 27 units in one step, which as a speed would be 1350 units per second.
  // Still being at x = 30 after the switch shows that none of it was carried over.
  k->isKinematic = false;
  Steps(1);
  EXPECT_NEAR(pusher->transform().position().x, 30, 1e-3f);
  Steps(50);
  EXPECT_LT(pusher->transform().position().y, 2);
}

TEST_F(PhysicsTest, StaticColliderMovedThroughItsTransformCarriesWhatRestsOnIt) {
  SceneObject* lift = Box("lift", Vec3(0, -0.5f, 0), Vec3(4, 1, 4), 0);
  SceneObject* crate = Box("crate", Vec3(0, 0.25f, 0), Vec3(0.5f), 1);
  Steps(150);  // long enough for the crate to fall asleep
  EXPECT_TRUE(crate->GetComponent<RigidBody>()->IsSleeping());
  // The collider has no body, so it is moved by its transform alone. That has to wake the sleeping
  // crate and lift it: the top rises from 0 to 1, and the crate's centre to 1.25.
  for (int i = 1; i <= 50; ++i) {
    lift->transform().SetPosition(Vec3(0, -0.5f + 0.02f * i, 0));
    Steps(1);
  }
  EXPECT_NEAR(crate->transform().position().y, 1.25f, 0.05f);
  // Cast down at 1.5, beside the crate, so that it meets the lift's top and shows that queries
  // follow the moved collider too.
  auto hit = Physics::Raycast(Vec3(1.5f, 5, 1.5f), Vec3(0, -1, 0));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 1, 1e-3f);
  // Moved away from under it: the crate falls.
  lift->transform().SetPosition(Vec3(20, 0, 0));
  Steps(40);
  EXPECT_LT(crate->transform().position().y, 0);
}

// ---------------------------------------------------------------- colliders that go

TEST_F(PhysicsTest, DestroyedColliderEndsItsContactsAndDropsWhatStoodOnIt) {
  SceneObject* tile = Box("tile", Vec3(0, -0.5f, 0), Vec3(2, 1, 2), 0);
  SceneObject* other = Box("other", Vec3(5, -0.5f, 0), Vec3(2, 1, 2), 0);
  SceneObject* a = Box("a", Vec3(0, 0.25f, 0), Vec3(0.5f), 1);
  SceneObject* b = Box("b", Vec3(5, 0.25f, 0), Vec3(0.5f), 1);
  auto* logA = a->AddComponent<ContactLog>();
  auto* logB = b->AddComponent<ContactLog>();
  Steps(150);
  // The box must be asleep here, or its fall below would not show that losing its support wakes
  // it.
  ASSERT_TRUE(a->GetComponent<RigidBody>()->IsSleeping());
  // Destroyed during a frame: gone at its end, so the next step ends the contact and the box falls.
  Destroy(tile);
  // The tile is still there during this step and goes at its end, so the exit is expected one step
  // later.
  Steps(1);
  EXPECT_EQ(logA->exits, 0);
  Steps(1);
  EXPECT_EQ(logA->exits, 1);
  EXPECT_FALSE(logA->lastExit.collider) << "the other collider is gone";
  // One step of gravity gives about -0.2, so the limit proves that the box began to fall in the
  // very step that ended the contact.
  EXPECT_LT(a->GetComponent<RigidBody>()->velocity().y, -0.1f);
  // Destroyed at once: the contact ends at the next step.
  DestroyImmediate(other->GetComponent<BoxCollider>());
  const float y = b->transform().position().y;
  Steps(1);
  EXPECT_EQ(logB->exits, 1);
  EXPECT_LT(b->transform().position().y, y);
  // A disabled collider ends its contacts too, and comes back when enabled.
  SceneObject* floor = Box("floor", Vec3(0, -20.5f, 0), Vec3(20, 1, 20), 0);
  Steps(150);
  // The second enter is the new floor, whose top is at -20. The fall takes about 2 s, or 100
  // steps, so 150 leave time to land.
  EXPECT_EQ(logA->enters, 2);
  floor->GetComponent<Collider>()->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(logA->exits, 2);
}

TEST_F(PhysicsTest, DestroyedBodyEndsItsContactsOnTheOtherSideOnly) {
  SceneObject* ground = Ground();
  auto* groundLog = ground->AddComponent<ContactLog>();
  SceneObject* box = Box("box", Vec3(0, 0.25f, 0), Vec3(0.5f), 1);
  Steps(10);
  EXPECT_EQ(groundLog->enters, 1);
  Destroy(box);
  // Two steps are needed: the box goes at the end of the first, and the second gives the ground
  // its exit, by then without an object to name.
  Steps(2);
  EXPECT_EQ(groundLog->exits, 1);
  EXPECT_FALSE(groundLog->lastExit.gameObject);
}

TEST_F(PhysicsTest, BodiesComeAndGoUnderTheirColliders) {
  Ground();
  // With a mass of 0 the box gets a collider but no body, so it hangs in the air as a static one.
  SceneObject* crate = Box("crate", Vec3(0, 2, 0), Vec3(0.5f), 0);
  Steps(10);
  EXPECT_NEAR(crate->transform().position().y, 2, 1e-6f) << "static without a body";
  auto* rb = crate->AddComponent<RigidBody>();
  Steps(60);
  EXPECT_NEAR(crate->transform().position().y, 0.25f, 0.02f) << "the body takes the collider along";
  DestroyImmediate(rb);
  // The object is moved by its transform after losing its body. Staying at 3 and being found there
  // by the ray shows that the collider went back to being static and was not left with the removed
  // body.
  crate->transform().SetPosition(Vec3(0, 3, 0));
  Steps(10);
  EXPECT_NEAR(crate->transform().position().y, 3, 1e-6f) << "static again";
  auto hit = Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), crate);
  EXPECT_FALSE(hit->rigidbody);
}

// Destroys whatever it touches first.
class Crusher : public Component {
 public:
  void OnCollisionEnter(const Collision& c) override {
    // The other object may already be gone when a notice arrives, so it is checked first.
    // Destroying it at once, in the middle of the round of notices, is the case the next test
    // needs.
    if (c.gameObject) DestroyImmediate(c.gameObject.get());
  }
};

TEST_F(PhysicsTest, ObjectsDestroyedFromANoticeAreDroppedFromTheRest) {
  SceneObject* ground = Ground();
  auto* groundLog = ground->AddComponent<ContactLog>();
  ground->AddComponent<Crusher>();
  std::vector<SceneObject*> boxes;
  // The boxes start 0.01 above the ground, so they touch it within a few steps, and they stand 2
  // units apart so that they do not touch each other.
  for (int i = 0; i < 4; ++i) boxes.push_back(Box("box", Vec3(2.0f * i, 0.26f, 0), Vec3(0.5f), 1));
  for (SceneObject* b : boxes) b->AddComponent<ContactLog>();
  Steps(5);
  EXPECT_EQ(groundLog->enters, 4);
  // Each box goes during its first notice, so the ground still gets one exit for each enter, and
  // no stay in between.
  EXPECT_EQ(groundLog->exits, 4);
  EXPECT_EQ(groundLog->stays, 0);
}

TEST_F(PhysicsTest, JointRestsWhenItsConnectedBodyGoesAndCopiesHoldTheirOwnBodies) {
  Physics::SetGravity(Vec3(0, -10, 0));
  SceneObject* pair = SceneObject::Create("pair");
  pair->transform().SetPosition(Vec3(0, 5, 0));
  SceneObject* anchor = SceneObject::Create("anchor", &pair->transform());
  anchor->AddComponent<SphereCollider>()->radius = 0.2f;
  anchor->AddComponent<RigidBody>()->isKinematic = true;
  SceneObject* weight = SceneObject::Create("weight", &pair->transform());
  weight->transform().SetLocalPosition(Vec3(1, 0, 0));
  weight->AddComponent<SphereCollider>()->radius = 0.2f;
  weight->AddComponent<RigidBody>();
  // The joint points at a body inside the same tree. The copy's joint must point at the copy's own
  // anchor, which the checks tell apart by destroying the first one.
  weight->AddComponent<FixedJoint>()->connectedBody = anchor->GetComponent<RigidBody>();
  SceneObject* copy = Instantiate(*pair, Vec3(10, 5, 0), Math::Identity());
  Steps(20);
  for (SceneObject* p : {pair, copy}) {
    // Each weight should hang 1 unit beside its own pair, at x = 1 and x = 11. A copy tied to the
    // first anchor would fail once that anchor goes.
    const Vec3 w = p->transform().Find("weight")->position();
    EXPECT_NEAR(w.y, 5, 0.03f);
    EXPECT_NEAR(w.x, p->transform().position().x + 1, 0.03f);
    EXPECT_TRUE(p->transform().Find("weight")->gameObject()->GetComponent<FixedJoint>()->isActive());
  }
  // Only the first pair loses its anchor. In 20 steps its weight can fall about 0.8 units, to 4.2,
  // while the joint component stays on it but is no longer active.
  DestroyImmediate(anchor);
  Steps(20);
  EXPECT_FALSE(weight->GetComponent<FixedJoint>()->isActive());
  EXPECT_LT(weight->transform().position().y, 4.5f) << "nothing holds it";
  EXPECT_NEAR(copy->transform().Find("weight")->position().y, 5, 0.03f) << "the copy holds its own";
}

// ---------------------------------------------------------------- bodies

struct ForceCase {
  // Both expected values assume the push acts along one axis on a body that starts at rest,
  // without gravity.
  ForceMode mode;
  float expectedSpeed;  // of a 2 kg body pushed with 10 for one step
  float expectedSpin;   // of a 1 x 1 x 1 box (inertia 2/6) turned with 10
};

class ForceTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceTest, ForceModesScaleByMassAndStep) {
  const ForceCase& p = GetParam();
  Physics::SetGravity(Vec3(0));
  SceneObject* o = Box("body", Vec3(0), Vec3(1), 2);
  auto* rb = o->GetComponent<RigidBody>();
  rb->angularDrag = 0;
  // Raised well above the default cap of 7, because the impulse case spins the box at 10 / (2 / 6)
  // = 30.
  rb->maxAngularVelocity = 1000;
  Steps(1);
  rb->AddForce(Vec3(10, 0, 0), p.mode);
  rb->AddTorque(Vec3(0, 10, 0), p.mode);
  EXPECT_EQ(rb->velocity(), Vec3(0)) << "applied at the step";
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, p.expectedSpeed, 1e-3f * p.expectedSpeed);
  EXPECT_NEAR(rb->angularVelocity().y, p.expectedSpin, 1e-3f * p.expectedSpin);
  // A second step without a new push: a force that was not cleared after use would raise the speed
  // again.
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, p.expectedSpeed, 1e-3f * p.expectedSpeed) << "once only";
}

// Force and Acceleration are multiplied by the step, Impulse and VelocityChange are not; Force and
// Impulse are divided by mass or inertia. With 10 applied, the speeds are 0.1, 0.2, 5 and 10, and
// the spins 0.6, 0.2, 30 and 10.
INSTANTIATE_TEST_SUITE_P(Modes, ForceTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 10 / 2.0f * kStep,
                                                     10 / (2 / 6.0f) * kStep},
                                           ForceCase{ForceMode::Acceleration, 10 * kStep, 10 * kStep},
                                           ForceCase{ForceMode::Impulse, 10 / 2.0f, 10 / (2 / 6.0f)},
                                           ForceCase{ForceMode::VelocityChange, 10, 10}));

TEST_F(PhysicsTest, BodyFieldsTakeEffectAtTheNextStep) {
  Physics::SetGravity(Vec3(0));
  SceneObject* o = Box("body", Vec3(0), Vec3(1), 1);
  auto* rb = o->GetComponent<RigidBody>();
  rb->SetVelocity(Vec3(1, 0, 0));
  rb->SetAngularVelocity(Vec3(0, 20, 0));
  Steps(1);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 7, 1e-3f) << "the default angular speed cap";
  rb->drag = 10;
  Steps(1);
  // Drag divides the speed by 1 + drag * step, here 1 / 1.2 = 0.833. Multiplying by 1 - drag *
  // step would give 0.8 and fail.
  EXPECT_NEAR(rb->velocity().x, 1 / (1 + 10 * kStep), 1e-3f);
  rb->useGravity = true;
  rb->drag = 0;
  Physics::SetGravity(Vec3(0, -10, 0));
  Steps(1);
  EXPECT_NEAR(rb->velocity().y, -10 * kStep, 1e-4f);
  // The flags combine, and x is left free: the box still slides 1 * 10 * 0.02 = 0.2 units while
  // gravity cannot move it down.
  rb->constraints = RigidbodyConstraints::kFreezePositionY | RigidbodyConstraints::kFreezeRotation;
  rb->SetVelocity(Vec3(1, 0, 0));
  const Vec3 before = o->transform().position();
  Steps(10);
  EXPECT_NEAR(o->transform().position().y, before.y, 1e-5f);
  EXPECT_NEAR(o->transform().position().x - before.x, 0.2f, 1e-3f);
  EXPECT_EQ(rb->mass, 1);
  EXPECT_LT(glm::length(rb->centerOfMass()), 1e-5f);
  // A NaN must not reach the simulation, where it would spread. The setter is expected to log it
  // and leave a finite velocity behind.
  rb->SetVelocity(Vec3(NAN, 0, 0));
  EXPECT_TRUE(Logger::CapturedContains("velocity is not a number"));
  EXPECT_TRUE(Math::IsFinite(rb->velocity()));
}

TEST_F(PhysicsTest, FastSmallBodiesDoNotSkipThroughThinWallsWithContinuousDetection) {
  Physics::SetGravity(Vec3(0));
  Box("wall", Vec3(0, 0, 10), Vec3(4, 4, 0.1f), 0);
  for (CollisionDetectionMode mode :
       {CollisionDetectionMode::Discrete, CollisionDetectionMode::ContinuousDynamic}) {
    SceneObject* ball = SceneObject::Create("ball");
    ball->AddComponent<SphereCollider>()->radius = 0.1f;
    auto* rb = ball->AddComponent<RigidBody>();
    rb->collisionDetectionMode = mode;
    // In discrete mode the ball is tested at z = 3, 6, 9, 12 and so on. At 9 its front is at 9.1
    // and at 12 its back is at 11.9, so it is never seen touching the wall between 9.95 and 10.05.
    rb->SetVelocity(Vec3(0, 0, 150));  // 3 units per step
    Steps(10);
    if (mode == CollisionDetectionMode::Discrete)
      EXPECT_GT(ball->transform().position().z, 11) << "tunnels through";
    else
      EXPECT_LT(ball->transform().position().z, 10);
    DestroyImmediate(ball);
  }
}

TEST_F(PhysicsTest, MaterialsAverageFrictionAndBounciness) {
  Ground();
  SceneObject* slider = Box("slider", Vec3(0, 0.25f, 0), Vec3(0.5f), 1);
  SceneObject* ice = Box("ice", Vec3(0, 0.25f, 5), Vec3(0.5f), 1);
  ice->GetComponent<Collider>()->dynamicFriction = 0;
  // Zero friction alone would be averaged with the ground's. Minimum makes the ice's own value
  // count, even though the ground asks for an average.
  ice->GetComponent<Collider>()->frictionCombine = PhysicMaterialCombine::Minimum;
  SceneObject* ball = SceneObject::Create("ball");
  ball->transform().SetPosition(Vec3(5, 2, 0));
  ball->AddComponent<SphereCollider>()->bounciness = 1;
  // Maximum likewise keeps the ball's bounciness of 1 whatever the ground has.
  ball->GetComponent<SphereCollider>()->bounceCombine = PhysicMaterialCombine::Maximum;
  ball->AddComponent<RigidBody>();
  Steps(5);
  slider->GetComponent<RigidBody>()->SetVelocity(Vec3(2, 0, 0));
  ice->GetComponent<RigidBody>()->SetVelocity(Vec3(2, 0, 0));
  // At 0.6 * 9.81 the slider loses its 2 units per second in about 0.34 s, so 25 steps (0.5 s) are
  // enough for it to stop.
  Steps(25);
  // Friction 0.6 stops the first within 2^2 / (2 * 0.6 * 9.81) = 0.34 units; the second keeps going.
  EXPECT_NEAR(slider->transform().position().x, 0.34f, 0.08f);
  EXPECT_NEAR(ice->GetComponent<RigidBody>()->velocity().x, 2, 0.05f);
  float highest = 0;
  // The ball has been falling for 0.6 s by now, which free fall from 2 would turn into a height of
  // about 0.23, so anything above 1.2 in this loop comes from the rebound.
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    highest = std::max(highest, ball->transform().position().y);
  }
  EXPECT_GT(highest, 1.2f) << "bounces back up";
}

// ---------------------------------------------------------------- templates

TEST_F(PhysicsTest, TemplatesAuthorBodiesCollidersAndJoints) {
  const char* doc = R"({
    "name": "Door", "layer": "Ground",
    "components": [ { "type": "BoxCollider", "fields": { "size": [2, 3, 0.5], "center": [0, 1.5, 0] } } ],
    "children": [ {
      "name": "Half", "position": [0, 5, 0],
      "components": [
        { "type": "RigidBody", "fields": { "mass": 3, "useGravity": false, "collisionDetectionMode": 2 } },
        { "type": "CapsuleCollider", "fields": { "radius": 0.2, "height": 1, "direction": 2, "dynamicFriction": 0.1 } },
        { "type": "ConfigurableJoint", "fields": { "connectedBody": "", "angularXDrive": { "positionSpring": 500 },
          "angularYZDrive": { "positionSpring": 1500, "maximumForce": "Infinity" }, "targetRotation": [0, 0, 0, 1],
          "xMotion": 2, "axis": [0, 1, 0] } },
        { "type": "FixedJoint", "fields": { "breakForce": 0 } }
      ] } ]
  })";
  std::string error;
  // Parsing, building and instantiating are separate stages; the first two report failure through
  // the error text, which is why it is printed with the checks.
  auto parsed = TemplateDocument::Parse(doc, "door.json", error);
  ASSERT_TRUE(parsed) << error;
  auto built = parsed->Build(error);
  ASSERT_TRUE(built) << error;
  SceneObject* door = built->Instantiate(Vec3(0), Math::Identity());
  EXPECT_EQ(door->layer(), Layers::kGround);
  EXPECT_EQ(door->GetComponent<BoxCollider>()->size, Vec3(2, 3, 0.5f));
  SceneObject* half = door->transform().Find("Half")->gameObject();
  auto* rb = half->GetComponent<RigidBody>();
  EXPECT_EQ(rb->mass, 3);
  EXPECT_FALSE(rb->useGravity);
  // The template gives enum fields as numbers: 2 is ContinuousDynamic here, and 2 is Free for
  // xMotion below.
  EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::ContinuousDynamic);
  EXPECT_EQ(half->GetComponent<CapsuleCollider>()->direction, 2);
  EXPECT_FLOAT_EQ(half->GetComponent<CapsuleCollider>()->dynamicFriction, 0.1f);
  auto* j = half->GetComponent<ConfigurableJoint>();
  // The template sets the spring alone, so the damper is expected to keep its default of 0.
  EXPECT_EQ(j->angularXDrive, (JointDrive{500, 0}));
  EXPECT_EQ(j->angularYZDrive.positionSpring, 1500);
  EXPECT_EQ(j->xMotion, ConfigurableJointMotion::Free);
  EXPECT_EQ(j->axis, Vec3(0, 1, 0));
  EXPECT_EQ(half->GetComponent<FixedJoint>()->breakForce, 0);
  // The copy is live: a ray finds the door's box with its centre, and the breakable joint goes.
  auto hit = Physics::Raycast(Vec3(0, 2.5f, -5), Vec3(0, 0, 1), 10, LayerMask::GetMask("Ground"));
  ASSERT_TRUE(hit);
  // The ray at y = 2.5 meets the box only if its centre was read: centred at 1.5 it spans y from 0
  // to 3, at 0 it would end at 1.5. Its front is at z = -0.25, 4.75 from the start.
  EXPECT_NEAR(hit->distance, 4.75f, 1e-3f);
  Steps(1);
  // A joint with a break force of 0 gives way in the first step and removes itself from the
  // object, while the joint beside it stays.
  EXPECT_EQ(half->GetComponent<FixedJoint>(), nullptr);
  EXPECT_NE(half->GetComponent<ConfigurableJoint>(), nullptr);

  auto bad = TemplateDocument::Parse(
      R"({"name": "X", "components": [{"type": "ConfigurableJoint", "fields": {"angularXDrive": {"spring": 1}}}]})",
      "bad.json", error);
  // The bad key may be found while parsing or while building, so both are accepted, as long as one
  // of them fails and the error names the key.
  if (bad) {
    EXPECT_FALSE(bad->Build(error));
  }
  EXPECT_NE(error.find("unknown drive key \"spring\""), std::string::npos) << error;
}

}  // namespace
}  // namespace wobble
