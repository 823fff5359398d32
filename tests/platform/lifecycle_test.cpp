// Lifecycle order, activation cascades, end-of-frame destruction, Ref handles, scenes and singletons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {
namespace {

// Checks when components are called by letting them write notices into this shared list and
// comparing it with the exact sequence expected. A test builds objects, clears the list of notices
// it does not care about, steps the App and compares. Some notices come straight from the call
// that causes them, such as waking, enabling and disabling, while Start, the update calls and
// deferred destruction wait for App::Step. Scene tests use the same list to order teardown and
// building. Step lengths matter: 0.02 is used where a fixed update is expected and 0.001 where
// none is due.
std::vector<std::string> gEvents;

// Records every notice as "<label>.<notice>".
class Recorder : public Component {
 public:
  // The default label marks notices sent before a test could set its own, such as Awake inside
  // AddComponent.
  std::string label = "r";
  void Awake() override { gEvents.push_back(label + ".Awake"); }
  void OnEnable() override { gEvents.push_back(label + ".OnEnable"); }
  void Start() override { gEvents.push_back(label + ".Start"); }
  void FixedUpdate() override { gEvents.push_back(label + ".FixedUpdate"); }
  void Update() override { gEvents.push_back(label + ".Update"); }
  void LateUpdate() override { gEvents.push_back(label + ".LateUpdate"); }
  void OnDisable() override { gEvents.push_back(label + ".OnDisable"); }
  void OnDestroy() override { gEvents.push_back(label + ".OnDestroy"); }
};

// Only Update: it must not be scheduled for the other per-frame calls.
class UpdateOnly : public Component {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

// Holds references to two kinds of target and a plain value, so the copy test can tell remapped
// fields from those copied as they are.
class Linker : public Component {
 public:
  Ref<Transform> target;
  Ref<Recorder> recorder;
  int value = 0;
};
// Lists the fields by name for the component system. A field added to Linker needs an entry here
// to be known in the same way.
WOBBLE_REGISTER_COMPONENT(Linker, WOBBLE_FIELD(target), WOBBLE_FIELD(recorder), WOBBLE_FIELD(value));

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gEvents.clear();
    Logger::SetEcho(false);
    Logger::ClearCapture();
  }
  void TearDown() override { Logger::SetEcho(true); }
  // For active objects only. It empties the whole list, so notices a test still wants must be
  // checked before the call.
  Recorder* Add(SceneObject* o, std::string label) {
    auto* r = o->AddComponent<Recorder>();
    r->label = std::move(label);
    gEvents.clear();  // AddComponent's own Awake/OnEnable ran with the default label
    return r;
  }
  App app;
};

using Events = std::vector<std::string>;

TEST_F(LifecycleTest, CreationWakesAtOnceAndStartsBeforeTheFirstUpdate) {
  SceneObject* o = SceneObject::Create("a");
  o->AddComponent<Recorder>();
  EXPECT_EQ(gEvents, (Events{"r.Awake", "r.OnEnable"}));
  gEvents.clear();
  app.Step(0.02f);
  // Start comes before the first FixedUpdate as well, not just before Update, so fixed-step code
  // can rely on what Start prepared.
  EXPECT_EQ(gEvents, (Events{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrame) {
  class Spawner : public Component {
   public:
    Ref<Recorder> made;
    void Update() override {
      // The Ref is null only until the first Update. Without this check a new Recorder would be
      // added every frame.
      if (!made) {
        made = gameObject()->AddComponent<Recorder>();
        made->label = "late";
      }
    }
  };
  SceneObject::Create("a")->AddComponent<Spawner>();
  app.Step(0.001f);  // no fixed step is due
  // The Recorder exists by the time the late updates of this frame run, yet it gets none. Its two
  // notices carry the default label because the real one is set after AddComponent returns.
  EXPECT_EQ(gEvents, (Events{"r.Awake", "r.OnEnable"}));
  gEvents.clear();
  app.Step(0.001f);
  EXPECT_EQ(gEvents, (Events{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivationCascadesDisableAndReactivationEnables) {
  SceneObject* parent = SceneObject::Create("parent");
  SceneObject* child = SceneObject::Create("child", &parent->transform());
  Add(parent, "p");
  Add(child, "c");
  parent->SetActive(false);
  // Both notices come from inside SetActive, parent first, with no step needed.
  EXPECT_EQ(gEvents, (Events{"p.OnDisable", "c.OnDisable"}));
  // The child's own flag is untouched. Only the combined state changes, which is how reactivating
  // the parent can bring the child back.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  gEvents.clear();
  app.Step(0.02f);
  EXPECT_TRUE(gEvents.empty()) << "an inactive object gets no updates";
  parent->SetActive(true);
  EXPECT_EQ(gEvents, (Events{"p.OnEnable", "c.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveChildStaysAsleepUntilItIsActivated) {
  SceneObject* parent = SceneObject::Create("parent");
  SceneObject* child = SceneObject::Create("child", &parent->transform());
  child->SetActive(false);
  // Add is not used here: nothing has been sent yet, and setting the label now means that even the
  // later Awake carries it.
  child->AddComponent<Recorder>()->label = "c";
  EXPECT_TRUE(gEvents.empty()) << "no Awake on an inactive object";
  parent->SetActive(false);
  child->SetActive(true);
  EXPECT_TRUE(gEvents.empty()) << "still inactive through the parent";
  parent->SetActive(true);
  // Awake was put off, not skipped: it comes once the object and its parent are both active, and
  // still ahead of OnEnable.
  EXPECT_EQ(gEvents, (Events{"c.Awake", "c.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartWaitsForEnable) {
  SceneObject* o = SceneObject::Create("a");
  Recorder* r = Add(o, "r");
  // Disabled after Awake but before any step, so Start is still owed when the component is enabled
  // again.
  r->SetEnabled(false);
  EXPECT_EQ(gEvents, (Events{"r.OnDisable"}));
  gEvents.clear();
  app.Step(0.02f);
  EXPECT_TRUE(gEvents.empty());
  r->SetEnabled(true);
  app.Step(0.02f);
  EXPECT_EQ(gEvents, (Events{"r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  class SelfDestroyer : public Component {
   public:
    void Update() override {
      // Destroy only marks the object, so the component can go on using gameObject() for the rest
      // of its Update.
      Destroy(gameObject());
      stillThere = gameObject()->name() == "doomed";
    }
    bool stillThere = false;
  };
  SceneObject* o = SceneObject::Create("doomed");
  Add(o, "r");
  // A raw pointer does not turn null with the object as a Ref does, so d must not be used after
  // the step.
  auto* d = o->AddComponent<SelfDestroyer>();
  Ref<SceneObject> ref = o;
  Ref<Recorder> rec = o->GetComponent<Recorder>();
  gEvents.clear();
  app.Step(0.001f);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_TRUE(rec == nullptr);
  EXPECT_TRUE(ref.IsDestroyed());
  // The frame runs to its end for the doomed object, LateUpdate included. Only then come OnDisable
  // and OnDestroy, in that order.
  EXPECT_EQ(gEvents, (Events{"r.Start", "r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
  (void)d;
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForScaledTime) {
  SceneObject* o = SceneObject::Create("later");
  Ref<SceneObject> ref = o;
  Destroy(o, 0.5f);
  // Four steps make 0.4 seconds, short of the delay. The fifth reaches 0.5 and the object goes in
  // that same step.
  for (int i = 0; i < 4; ++i) app.Step(0.1f);
  EXPECT_TRUE(ref);
  app.Step(0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsTheObject) {
  SceneObject* o = SceneObject::Create("a");
  Recorder* r = Add(o, "r");
  Ref<Recorder> ref = r;
  // Called between frames, so the end of the frame is that of the next step. The component still
  // gets its Start and updates there.
  Destroy(r);
  EXPECT_TRUE(ref) << "still answers until the end of the frame";
  app.Step(0.001f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(gEvents, (Events{"r.Start", "r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(LifecycleTest, RefToAReusedSlotStaysNull) {
  Ref<SceneObject> old = SceneObject::Create("first");
  // Takes effect without a step, so the slot is free for the next Create.
  DestroyImmediate(old.get());
  SceneObject* fresh = SceneObject::Create("second");
  // A handle that knew only its slot would now answer with the second object. The old Ref has to
  // notice that the occupant changed.
  EXPECT_FALSE(old);
  EXPECT_TRUE(Ref<SceneObject>(fresh));
}

// Reused slots would put a newer object before an older one; the creation order never goes back.
TEST_F(LifecycleTest, CreationOrderFollowsMakingNotSlots) {
  SceneObject* a = SceneObject::Create("a");
  SceneObject* gone = SceneObject::Create("gone");
  // Copied out now, since the object cannot be asked once it is destroyed.
  const uint64_t goneOrder = gone->CreationOrder();
  DestroyImmediate(gone);
  SceneObject* b = SceneObject::Create("b");  // takes the freed slot
  SceneObject* copy = Instantiate(*a);
  EXPECT_LT(a->CreationOrder(), goneOrder);
  EXPECT_GT(b->CreationOrder(), goneOrder);
  EXPECT_GT(copy->CreationOrder(), b->CreationOrder());
}

TEST_F(LifecycleTest, OnlyOverriddenPerFrameMethodsAreScheduled) {
  const ComponentType& t = TypeOf<UpdateOnly>();
  // The mask is worked out from the type and holds only the per-frame calls. Recorder also
  // overrides Awake, Start and others, and none of those appear in it.
  EXPECT_EQ(t.callbacks, kCallUpdate);
  EXPECT_EQ(TypeOf<Recorder>().callbacks, kCallFixedUpdate | kCallUpdate | kCallLateUpdate);
  auto* u = SceneObject::Create("u")->AddComponent<UpdateOnly>();
  app.Step(0.016f);
  app.Step(0.016f);
  EXPECT_EQ(u->updates, 2);
}

TEST_F(LifecycleTest, FindByNameTagAndType) {
  SceneObject* root = SceneObject::Create("Level");
  SceneObject* door = SceneObject::Create("Door", &root->transform());
  door->SetTag("Ground");
  door->AddComponent<UpdateOnly>();
  SceneObject* hidden = SceneObject::Create("Hidden");
  hidden->SetTag("Ground");
  hidden->SetActive(false);

  EXPECT_EQ(Find("Door"), door);
  // A slash makes the name a path from parent to child. A path whose last part is missing gives
  // null, not the parent.
  EXPECT_EQ(Find("Level/Door"), door);
  EXPECT_EQ(Find("Level/Nope"), nullptr);
  EXPECT_EQ(Find("Hidden"), nullptr) << "inactive objects are not found";
  EXPECT_EQ(FindWithTag("Ground"), door);
  // Two objects carry the tag, but the inactive one is left out.
  EXPECT_EQ(FindGameObjectsWithTag("Ground").size(), 1u);
  EXPECT_EQ(FindObjectOfType<UpdateOnly>(), door->GetComponent<UpdateOnly>());
  EXPECT_EQ(root->GetComponentInChildren<UpdateOnly>(), door->GetComponent<UpdateOnly>());
  // The search upward starts at the object itself, so Door finds its own component.
  EXPECT_EQ(door->GetComponentInParent<UpdateOnly>(), door->GetComponent<UpdateOnly>());
}

TEST_F(LifecycleTest, InstantiateCopiesTheTreeAndRemapsReferencesIntoTheCopy) {
  SceneObject* root = SceneObject::Create("Rig");
  SceneObject* hand = SceneObject::Create("Hand", &root->transform());
  hand->transform().SetLocalPosition(Vec3(1, 2, 3));
  Recorder* rec = Add(hand, "hand");
  auto* link = root->AddComponent<Linker>();
  link->target = &hand->transform();
  // Set after Add has given the Recorder its label, so both references lead into the tree that is
  // about to be copied.
  link->recorder = rec;
  link->value = 7;
  SceneObject* outside = SceneObject::Create("Outside");
  gEvents.clear();

  SceneObject* copy = Instantiate(*root, Vec3(10, 0, 0), Math::Identity());
  EXPECT_EQ(copy->name(), "Rig(Clone)");
  ASSERT_EQ(copy->transform().childCount(), 1u);
  Transform* copyHand = copy->transform().GetChild(0);
  auto* copyLink = copy->GetComponent<Linker>();
  ASSERT_NE(copyLink, nullptr);
  EXPECT_EQ(copyLink->value, 7);
  // The copy must refer to its own hand. If it kept the original's, moving one rig would affect
  // the other.
  EXPECT_EQ(copyLink->target.get(), copyHand);
  EXPECT_EQ(copyLink->recorder.get(), copyHand->gameObject()->GetComponent<Recorder>());
  // The given position applies to the root of the copy, and the hand keeps its local offset: 10 +
  // 1 = 11.
  EXPECT_FLOAT_EQ(copyHand->position().x, 11);
  // The label is already copied when Awake runs, otherwise the first notice would be r.Awake.
  EXPECT_EQ(gEvents, (Events{"hand.Awake", "hand.OnEnable"}));

  // A reference that leaves the copied tree keeps pointing at the original.
  link->target = &outside->transform();
  SceneObject* copy2 = Instantiate(*root);
  EXPECT_EQ(copy2->GetComponent<Linker>()->target.get(), &outside->transform());
}

TEST_F(LifecycleTest, ReparentingKeepsOrResetsTheWorldPose) {
  SceneObject* a = SceneObject::Create("a");
  a->transform().SetPositionAndRotation(Vec3(5, 0, 0), Math::Euler(0, 90, 0));
  SceneObject* b = SceneObject::Create("b");
  b->transform().SetPosition(Vec3(5, 0, 1));
  // With true the world pose is kept and the local one recomputed. A turn of 90 degrees about y
  // takes the parent's +z to the world's +x.
  b->transform().SetParent(&a->transform(), true);
  EXPECT_NEAR(glm::distance(b->transform().position(), Vec3(5, 0, 1)), 0, 1e-5);
  EXPECT_NEAR(b->transform().localPosition().x, -1, 1e-5);  // +z of the world is -x of a turned parent
  SceneObject* c = SceneObject::Create("c");
  c->transform().SetLocalPosition(Vec3(0, 0, 1));
  c->transform().SetParent(&a->transform(), false);
  // With false the local pose is kept, so (0, 0, 1) is now read in the parent's space: the
  // parent's x of 5 plus 1 along its turned z gives (6, 0, 0).
  EXPECT_NEAR(glm::distance(c->transform().position(), Vec3(6, 0, 0)), 0, 1e-5);
  EXPECT_EQ(a->transform().GetChild(0), &b->transform());
  // Children keep the order in which they were attached, b before c, until one is moved
  // explicitly.
  c->transform().SetAsFirstSibling();
  EXPECT_EQ(a->transform().GetChild(0), &c->transform());
}

// ---- scenes

class Probe : public Component {
 public:
  void OnDestroy() override { gEvents.push_back("probe.OnDestroy"); }
};

class SceneLoadTest : public LifecycleTest {
 protected:
  // Runs once for the whole suite, as the registry is static. The builders run later, when a scene
  // is activated, so what they push to gEvents shows the moment of building.
  static void SetUpTestSuite() {
    SceneManager::Register("TestSceneA", 90,
                           [](Scene&) { SceneObject::Create("InA")->AddComponent<Probe>(); });
    SceneManager::Register("TestSceneB", 91, [](Scene&) {
      SceneObject::Create("InB");
      gEvents.push_back("built B");
    });
  }
};

TEST_F(SceneLoadTest, AsyncLoadHoldsAtPointNineUntilActivationIsAllowed) {
  SceneManager::LoadScene("TestSceneA");
  // LoadScene is carried out by the step, so the new scene is checked only after it.
  app.Step(0.016f);
  ASSERT_EQ(SceneManager::GetActiveScene().name(), "TestSceneA");
  Ref<SceneObject> inA = Find("InA");
  ASSERT_TRUE(inA);

  int notices = 0;
  // The callback captures locals by reference, so it has to be unsubscribed before the test
  // returns.
  const int sub = SceneManager::SubscribeSceneLoaded([&](Scene& s) {
    ++notices;
    EXPECT_EQ(s.name(), "TestSceneB");
    EXPECT_NE(Find("InB"), nullptr) << "objects exist before the notice";
  });
  auto op = SceneManager::LoadSceneAsync("TestSceneB");
  // Set before any step, so the load cannot activate on its own.
  op->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 6; ++i) {
    app.Step(0.016f);
    progress.push_back(op->progress());
  }
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  // Progress may pause but never goes back, and it must start below 0.9 so that the wait is really
  // spread over frames.
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_LT(progress.front(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_TRUE(inA) << "the old scene runs on while held";
  gEvents.clear();
  op->allowSceneActivation = true;
  app.Step(0.016f);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "TestSceneB");
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 91);
  EXPECT_FALSE(inA);
  // The old scene is torn down completely before the new one is built, so objects of the two never
  // run side by side.
  EXPECT_EQ(gEvents, (Events{"probe.OnDestroy", "built B"}));
  EXPECT_EQ(notices, 1);
  SceneManager::UnsubscribeSceneLoaded(sub);
}

TEST_F(SceneLoadTest, LoadByBuildIndexAndUnknownScene) {
  SceneManager::LoadSceneAsync(91);
  for (int i = 0; i < 4; ++i) app.Step(0.016f);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "TestSceneB");
  auto op = SceneManager::LoadSceneAsync("NoSuchScene");
  // An unknown name still gives a usable operation that is already done, so a caller waiting on it
  // does not wait forever. The active scene stays as it was.
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(Logger::CapturedContains("NoSuchScene"));
  app.Step(0.016f);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "TestSceneB");
}

class Service : public Component, public ProcessSingleton<Service> {
 public:
  // Claiming in Awake means that Instance() answers as soon as AddComponent returns. A later copy
  // leaves the first claim in place.
  void Awake() override { ClaimInstance(this); }
};

TEST_F(SceneLoadTest, SingletonSurvivesSceneChangesAndLaterCopiesDestroyThemselves) {
  SceneObject* first = SceneObject::Create("Service");
  first->AddComponent<Service>();
  EXPECT_EQ(Service::Instance(), first->GetComponent<Service>());
  // Held by Ref because this object will be destroyed. The first one can stay a raw pointer, since
  // it outlives the scene change.
  Ref<SceneObject> second = SceneObject::Create("Service copy");
  second->AddComponent<Service>();
  EXPECT_EQ(Service::Instance(), first->GetComponent<Service>());
  SceneManager::LoadScene("TestSceneA");
  app.Step(0.016f);
  EXPECT_FALSE(second);
  ASSERT_NE(Service::Instance(), nullptr);
  EXPECT_EQ(Service::Instance()->gameObject(), first);
  // The surviving object belongs to the persistent scene, which is why loading TestSceneA did not
  // take it along.
  EXPECT_EQ(first->scene(), &SceneManager::PersistentScene());
}

}  // namespace
}  // namespace wobble

namespace wobble {
namespace {

TEST(TransformTest, PointAndDirectionConversionsRoundTripThroughScaledRotatedParents) {
  // Declared first, so it exists before any object is created, as in the fixtures where it is a
  // member.
  App app;
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetPositionAndRotation(Vec3(1, 2, 3), Math::Euler(10, 70, -20));
  parent->transform().SetLocalScale(Vec3(2, 2, 2));
  SceneObject* child = SceneObject::Create("child", &parent->transform());
  child->transform().SetLocalPosition(Vec3(0, 0, 1));
  child->transform().SetLocalRotation(Math::Euler(0, 90, 0));

  const Vec3 p(0.5f, -1, 4);
  const Vec3 world = child->transform().TransformPoint(p);
  EXPECT_NEAR(glm::distance(child->transform().InverseTransformPoint(world), p), 0, 1e-4);
  EXPECT_NEAR(glm::distance(child->transform().position(), parent->transform().TransformPoint(Vec3(0, 0, 1))),
              0, 1e-5);
  EXPECT_NEAR(glm::length(child->transform().TransformDirection(Vec3(0, 0, 1))), 1, 1e-5)
      << "directions ignore scale";
  // The child's own scale was never set, so the length of 2 comes entirely from the parent.
  EXPECT_NEAR(glm::length(child->transform().TransformVector(Vec3(0, 0, 1))), 2, 1e-5);
  EXPECT_NEAR(glm::distance(child->transform().forward(), child->transform().rotation() * Vec3(0, 0, 1)), 0,
              1e-6);

  // Moving the parent moves the child and bumps its pose version.
  const uint64_t before = child->transform().poseVersion();
  parent->transform().SetPosition(Vec3(0));
  EXPECT_GT(child->transform().poseVersion(), before);
  EXPECT_NEAR(glm::distance(child->transform().position(), parent->transform().TransformPoint(Vec3(0, 0, 1))),
              0, 1e-5);
}

}  // namespace
}  // namespace wobble
