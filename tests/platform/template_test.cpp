// Template documents (format, checks, one-line errors) and the keyed loader (worker read, main-thread
// completion in a later frame, cache, bad keys).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/scene/template_loader.hpp"

namespace wobble {
namespace {

// A global, because the engine creates the doors and a test has no chance to hand them a counter.
// SetUp zeroes it, so each test counts from 0.
int gDoorAwakes = 0;

enum class TplSwing { kPush = 0, kPull = 1, kSlide = 2 };

// The defaults of speed, steps, open, label, hinge, mode and stops differ from what Test-Good is
// expected to give, so a field the loader skipped shows up as a failure.
class TplDoor : public Component {
 public:
  float speed = 0;
  int steps = 0;
  bool open = false;
  std::string label;
  Vec3 hinge{0};
  Color tint;
  TplSwing mode = TplSwing::kPush;
  Quat rest = Math::Identity();
  std::vector<float> stops;
  // A document writes a reference as an object path. Building turns it into a pointer to the
  // Transform, or for partner the TplDoor, found on that object.
  Ref<Transform> pivot;
  Ref<TplDoor> partner;
  void Awake() override { ++gDoorAwakes; }
};
// The names registered here are the ones a document uses, and the ones errors repeat, as in
// "TplDoor.speed: expected float".
WOBBLE_REGISTER_COMPONENT(TplDoor, WOBBLE_FIELD(speed), WOBBLE_FIELD(steps), WOBBLE_FIELD(open),
                          WOBBLE_FIELD(label), WOBBLE_FIELD(hinge), WOBBLE_FIELD(tint), WOBBLE_FIELD(mode),
                          WOBBLE_FIELD(rest), WOBBLE_FIELD(stops), WOBBLE_FIELD(pivot),
                          WOBBLE_FIELD(partner));

// Covers the reference shapes that TplDoor lacks: a whole object, a list of components, and a
// component that refers to itself.
class TplBoard : public Component {
 public:
  Ref<SceneObject> doors;
  std::vector<Ref<TplDoor>> all;
  Ref<TplBoard> self;
};
WOBBLE_REGISTER_COMPONENT(TplBoard, WOBBLE_FIELD(doors), WOBBLE_FIELD(all), WOBBLE_FIELD(self));

void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Same rotation, whichever sign the quaternion has.
void ExpectSameRotation(const Quat& a, const Quat& b) {
  // q and -q are the same rotation and their dot product is -1, hence the abs. The inputs must be
  // unit length. The check is coarser than it looks: a dot of 0.9999 is still a difference of
  // about 1.6 degrees.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
}

// Throws instead of returning null, so callers can use the reference directly. gtest reports the
// exception as a failure of the running test, and the path is in its message.
const SceneObject& Child(const SceneObject& o, std::string_view path) {
  Transform* t = o.transform().Find(path);
  if (!t) throw std::runtime_error("no child " + std::string(path));
  return *t->gameObject();
}

// The door comes back writable even from a const root, which lets a test change a copy's speed
// through it.
TplDoor& DoorAt(const SceneObject& root, std::string_view path) {
  TplDoor* d = Child(root, path).GetComponent<TplDoor>();
  if (!d) throw std::runtime_error("no door at " + std::string(path));
  return *d;
}

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    // The fixture's members are built before SetUp runs, so this also drops whatever was logged
    // while the App was being created. Tests that count lines start from none.
    Logger::ClearCapture();
    gDoorAwakes = 0;
  }
  void TearDown() override {
    // The lookup is static and would otherwise carry over into the tests that follow.
    TemplateDocument::SetLayerByName(savedLayerByName_);
    Logger::SetEcho(true);
  }
  // The engine installs its layer names; a test that swaps them puts them back.
  TemplateDocument::LayerByName savedLayerByName_ = TemplateDocument::GetLayerByName();
  // Frames until done() holds; the worker gets a moment between frames. Bounded so a lost completion
  // fails instead of hanging.
  template <class Done>
  bool StepUntil(Done done) {
    // done() is asked before each step, so a condition that already holds costs no frame. With at
    // least 1 ms of sleep per frame the worker gets no less than 5 seconds before the wait gives
    // up.
    for (int frame = 0; frame < 5000 && !done(); ++frame) {
      app.Step(1 / 60.f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, so that a completion in the very last frame still counts.
    return done();
  }
  size_t Roots() const { return SceneManager::GetActiveScene().rootCount(); }

  App app;
};

// ---------------------------------------------------------------- a good document

TEST_F(TemplateTest, GoodDocumentBuildsASleepingPrototypeOutsideTheScene) {
  // Taken before the load, since a prototype must not add a root to the active scene.
  const size_t roots = Roots();
  std::shared_ptr<Template> t = Templates::LoadNow("Test-Good");
  ASSERT_TRUE(t);
  EXPECT_TRUE(Logger::Captured().empty());
  EXPECT_EQ(Roots(), roots);
  EXPECT_EQ(gDoorAwakes, 0);
  EXPECT_EQ(t->name(), "Level");
  EXPECT_EQ(t->fileName(), "Test-Good.json");

  const SceneObject& root = t->prototype();
  EXPECT_EQ(root.scene(), nullptr);
  // The prototype sleeps as a whole, but the flags from the document are kept: below, door3 is
  // active by itself and door4 is not. A copy needs those flags to wake the right objects.
  EXPECT_FALSE(root.activeInHierarchy());
  EXPECT_EQ(root.tag(), "Level");
  EXPECT_EQ(root.layer(), 2);
  ExpectNear(root.transform().localPosition(), Vec3(1, 2, 3));
  ExpectSameRotation(root.transform().localRotation(), Math::Euler(0, 90, 0));

  ASSERT_EQ(root.children().size(), 1u);
  const SceneObject& doors = Child(root, "Doors");
  ASSERT_EQ(doors.children().size(), 2u);
  // Doors shows the values that hold where tag and layer are not set: "Untagged" and 0. They are
  // not taken from the root, which has "Level" and 2.
  EXPECT_EQ(doors.tag(), "Untagged");
  EXPECT_EQ(doors.layer(), 0);
  const SceneObject& door3 = Child(root, "Doors/Door 3");
  const SceneObject& door4 = Child(root, "Doors/Door 4");
  EXPECT_EQ(doors.children()[0].get(), &door3);  // document order is sibling order
  EXPECT_EQ(door3.tag(), "Door");
  EXPECT_EQ(door3.layer(), 5);
  EXPECT_TRUE(door3.activeSelf());
  EXPECT_FALSE(door4.activeSelf());
  ExpectNear(door3.transform().localPosition(), Vec3(0, 0, 4));
  ExpectSameRotation(door3.transform().localRotation(), Math::Euler(0, 90, 0));
  ExpectNear(door3.transform().localScale(), Vec3(2, 1, 1));
  ExpectNear(door4.transform().localScale(), Vec3(3, 3, 3));
  ExpectNear(Child(root, "Doors/Door 3/Hinge").transform().localPosition(), Vec3(0.5f, 0, 0));

  const TplDoor& d3 = DoorAt(root, "Doors/Door 3");
  EXPECT_FLOAT_EQ(d3.speed, 2.5f);
  EXPECT_EQ(d3.steps, 4);
  EXPECT_TRUE(d3.open);
  EXPECT_EQ(d3.label, "east");
  ExpectNear(d3.hinge, Vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(d3.tint.r, 1.0f);
  // A channel of 128 out of 255 is about 0.502, which has no exact float, hence the tolerance. The
  // channels at 0 and 1 are compared more tightly.
  EXPECT_NEAR(d3.tint.g, 128 / 255.0f, 1e-4f);
  EXPECT_FLOAT_EQ(d3.tint.b, 0.0f);
  EXPECT_EQ(d3.mode, TplSwing::kSlide);
  ExpectSameRotation(d3.rest, Math::Identity());  // [0, 0, 0, 2] is normalised
  EXPECT_EQ(d3.stops, (std::vector<float>{0, 45, 90}));
  EXPECT_TRUE(d3.enabled());
  // References are compared by address: they must point at the objects of this prototype, not at
  // equal ones elsewhere.
  EXPECT_EQ(d3.pivot.get(), &Child(root, "Doors/Door 3/Hinge").transform());
  // A reference that was not set reads as false.
  EXPECT_FALSE(d3.partner);

  const TplDoor& d4 = DoorAt(root, "Doors/Door 4");
  EXPECT_FALSE(d4.enabled());
  // The reference goes from one sibling to another, so it can be resolved only once both doors
  // exist.
  EXPECT_EQ(d4.partner.get(), &d3);

  const TplBoard* board = root.GetComponent<TplBoard>();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->doors.get(), &doors);
  ASSERT_EQ(board->all.size(), 2u);
  EXPECT_EQ(board->all[0].get(), &d3);
  EXPECT_EQ(board->all[1].get(), &d4);
  EXPECT_EQ(board->self.get(), board);
}

// References inside a template must be moved over to the copy. If a copy kept the prototype's
// pointers, every value would still look right, so the test compares addresses within each copy.
TEST_F(TemplateTest, InstantiatingTwiceGivesIndependentCopiesWithReferencesIntoEachCopy) {
  std::shared_ptr<Template> t = Templates::LoadNow("Test-Good");
  ASSERT_TRUE(t);
  const size_t roots = Roots();
  // The position and rotation given here replace the root pose of the document, which is (1, 2, 3)
  // with a turn of 90 degrees.
  SceneObject* a = t->Instantiate(Vec3(10, 0, 0), Math::Euler(0, 180, 0));
  SceneObject* b = t->Instantiate(Vec3(-10, 0, 0), Math::Identity());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Roots(), roots + 2);
  EXPECT_EQ(a->name(), "Level(Clone)");
  EXPECT_TRUE(a->activeInHierarchy());
  ExpectNear(a->transform().position(), Vec3(10, 0, 0));
  ExpectSameRotation(a->transform().rotation(), Math::Euler(0, 180, 0));
  EXPECT_EQ(a->tag(), "Level");
  EXPECT_EQ(Child(*a, "Doors/Door 3").layer(), 5);
  // Active copies wake inside the call; the inactive door and the prototype do not.
  EXPECT_EQ(gDoorAwakes, 2);

  // Both copies exist before either is checked, so a second Instantiate that disturbed the first
  // copy would be caught.
  for (SceneObject* copy : {a, b}) {
    SCOPED_TRACE(copy == a ? "copy a" : "copy b");
    TplDoor& d3 = DoorAt(*copy, "Doors/Door 3");
    TplDoor& d4 = DoorAt(*copy, "Doors/Door 4");
    EXPECT_EQ(d4.partner.get(), &d3);
    EXPECT_EQ(d3.pivot.get(), &Child(*copy, "Doors/Door 3/Hinge").transform());
    const TplBoard* board = copy->GetComponent<TplBoard>();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->doors.get(), &Child(*copy, "Doors"));
    ASSERT_EQ(board->all.size(), 2u);
    EXPECT_EQ(board->all[0].get(), &d3);
    EXPECT_EQ(board->all[1].get(), &d4);
    EXPECT_EQ(board->self.get(), board);
    EXPECT_FALSE(Child(*copy, "Doors/Door 4").activeSelf());
    EXPECT_FALSE(d4.enabled());
  }

  // Changing one copy leaves the other and the prototype alone.
  DoorAt(*a, "Doors/Door 3").speed = 99;
  EXPECT_FLOAT_EQ(DoorAt(*b, "Doors/Door 3").speed, 2.5f);
  EXPECT_FLOAT_EQ(DoorAt(t->prototype(), "Doors/Door 3").speed, 2.5f);

  // Destroying one copy leaves the other's references whole.
  Ref<TplDoor> aDoor = &DoorAt(*a, "Doors/Door 3");
  // Destroy may wait for the frame, so the checks come after a step. aDoor was taken while the
  // door was alive and must turn false by itself, without pointing at freed memory.
  Destroy(a);
  app.Step(1 / 60.f);
  EXPECT_FALSE(aDoor);
  EXPECT_EQ(DoorAt(*b, "Doors/Door 4").partner.get(), &DoorAt(*b, "Doors/Door 3"));
  EXPECT_EQ(Roots(), roots + 1);
}

// This overload takes just a parent and keeps the local pose. The holder is 100 up and not
// rotated, so local (1, 2, 3) becomes (1, 102, 3) in the world.
TEST_F(TemplateTest, CopyUnderAParentKeepsTheDocumentsLocalPose) {
  std::shared_ptr<Template> t = Templates::LoadNow("Test-Good");
  ASSERT_TRUE(t);
  SceneObject* holder = SceneObject::Create("LevelParent");
  holder->transform().SetPosition(Vec3(0, 100, 0));
  SceneObject* copy = t->Instantiate(&holder->transform());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->parent(), holder);
  ExpectNear(copy->transform().localPosition(), Vec3(1, 2, 3));
  ExpectNear(copy->transform().position(), Vec3(1, 102, 3));
}

TEST_F(TemplateTest, DroppingTheLastHolderFreesThePrototype) {
  // Counted before the load, so that at the end an equal number means every object of the
  // prototype is gone.
  const size_t live = LiveObjectCount();
  std::shared_ptr<Template> t = Templates::LoadNow("Test-Good");
  ASSERT_TRUE(t);
  // Shows that the load did create objects; without this the final comparison could hold for a
  // load that made nothing.
  EXPECT_GT(LiveObjectCount(), live);
  // The cache holds the template as well as t, so both must let go before the prototype can be
  // freed.
  Templates::ClearCache();
  t.reset();
  EXPECT_EQ(LiveObjectCount(), live);
}

// ---------------------------------------------------------------- the keyed loader

TEST_F(TemplateTest, AsyncLoadCompletesOnTheMainThreadInALaterFrame) {
  const auto mainThread = std::this_thread::get_id();
  const uint64_t askedIn = Time::frameCount();
  bool called = false;
  uint64_t completedIn = 0;
  std::thread::id completedOn;
  std::shared_ptr<Template> got;
  // The callback writes to locals by reference, so the App must not be stepped after this test's
  // scope has ended.
  Templates::LoadTemplateAsync("Test-Good", [&](std::shared_ptr<Template> t) {
    called = true;
    completedIn = Time::frameCount();
    completedOn = std::this_thread::get_id();
    got = std::move(t);
  });
  // No frame has run yet, so the callback must still be waiting however fast the worker was.
  EXPECT_FALSE(called);
  EXPECT_TRUE(Templates::IsLoading("Test-Good"));
  ASSERT_TRUE(StepUntil([&] { return called; }));
  EXPECT_FALSE(Templates::IsLoading("Test-Good"));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->name(), "Level");
  // The frame count has to grow: a completion in the frame of the request would let a caller's
  // code run before it has finished setting up.
  EXPECT_GT(completedIn, askedIn);
  EXPECT_EQ(completedOn, mainThread);
  EXPECT_EQ(Templates::Cached("Test-Good"), got);
  EXPECT_TRUE(Logger::Captured().empty());
}

// The second request comes while the first is still loading. Both must get the same object, not
// two templates built from one document.
TEST_F(TemplateTest, OverlappingAndRepeatedLoadsShareOneTemplate) {
  std::shared_ptr<Template> first, second, third;
  int calls = 0;
  // The comma stores the pointer before it raises calls, so a count of 2 means that both pointers
  // are set.
  Templates::LoadTemplateAsync("Test-Good", [&](std::shared_ptr<Template> t) { first = t, ++calls; });
  Templates::LoadTemplateAsync("Test-Good", [&](std::shared_ptr<Template> t) { second = t, ++calls; });
  ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);

  // From the cache: still not inside the call, but the very next frame's pump.
  Templates::LoadTemplateAsync("Test-Good", [&](std::shared_ptr<Template> t) { third = t, ++calls; });
  EXPECT_EQ(calls, 2);
  app.Step(1 / 60.f);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(third, first);
  // The synchronous load uses the same cache, so it returns the same template.
  EXPECT_EQ(Templates::LoadNow("Test-Good"), first);
}

struct KeyCase {
  const char* key;
  // Part of the expected line, matched with find, so the rest of the line may vary.
  const char* logFragment;
};

// Each key is tried through both loaders. A refusal has to look like any other asynchronous
// result: one callback, with null, in a later frame.
TEST_F(TemplateTest, BadKeysGiveNoTemplateAndOneLogLine) {
  const KeyCase cases[] = {
      {"", "no template for an empty key"},
      {"No-Such-Template", "no template \"No-Such-Template\": no document "},
      {"../templates/Test-Good", "a key is a name, not a path"},
      {"sub/Test-Good", "a key is a name, not a path"},
      {"Test-Good\\x", "a key is a name, not a path"},
      {"..", "a key is a name, not a path"},
      {"/etc/passwd", "a key is a name, not a path"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string("key \"") + c.key + "\"");
    // Cleared for each key and again before LoadNow, so that a size of 1 counts the lines of a
    // single call.
    Logger::ClearCapture();
    bool called = false;
    std::shared_ptr<Template> got;
    const uint64_t askedIn = Time::frameCount();
    uint64_t completedIn = 0;
    Templates::LoadTemplateAsync(c.key, [&](std::shared_ptr<Template> t) {
      called = true;
      completedIn = Time::frameCount();
      got = std::move(t);
    });
    // Even the empty key, which needs no file, must not call back inside the request.
    EXPECT_FALSE(called);
    ASSERT_TRUE(StepUntil([&] { return called; }));
    EXPECT_FALSE(got);
    EXPECT_GT(completedIn, askedIn);
    ASSERT_EQ(Logger::Captured().size(), 1u);
    EXPECT_NE(Logger::Captured()[0].find(c.logFragment), std::string::npos) << Logger::Captured()[0];

    Logger::ClearCapture();
    EXPECT_FALSE(Templates::LoadNow(c.key));
    ASSERT_EQ(Logger::Captured().size(), 1u);
    EXPECT_NE(Logger::Captured()[0].find(c.logFragment), std::string::npos) << Logger::Captured()[0];
  }
}

TEST(TemplateKeyTest, KeysAreNamesNotPaths) {
  EXPECT_TRUE(Templates::IsValidKey("DoorDash-Level"));
  EXPECT_TRUE(Templates::IsValidKey("Hex A.v2"));
  // Two dots in a row are refused anywhere in a key, as in "x..y", while the single dot in "Hex
  // A.v2" is allowed.
  for (const char* bad : {"", "..", "a/b", "a\\b", "x..y", "/abs"})
    EXPECT_FALSE(Templates::IsValidKey(bad)) << bad;
  // The length is passed on purpose: built from a plain C string, the view would end at the null
  // and test just "a".
  EXPECT_FALSE(Templates::IsValidKey(std::string_view("a\0b", 3)));
  EXPECT_EQ(Templates::DocumentPath("Test-Good").filename(), "Test-Good.json");
  EXPECT_EQ(Templates::DocumentPath("Test-Good").parent_path().filename(), "templates");
}

// ---------------------------------------------------------------- malformed documents

struct BadDocumentCase {
  const char* key;
  std::vector<const char*> fragments;  // all in the one log line
};

TEST_F(TemplateTest, MalformedDocumentsGiveOneLineAndLeaveNothingBehind) {
  // The misspellings postion and sped are the faults under test; the errors must repeat them as
  // the document has them.
  const BadDocumentCase cases[] = {
      {"Test-NotJson", {"no template \"Test-NotJson\": Test-NotJson.json: not JSON: "}},
      {"Test-WrongFieldType", {"Test-WrongFieldType.json: Level/Door 3: TplDoor.speed: expected float"}},
      {"Test-UnknownComponent",
       {"Test-UnknownComponent.json: Level/Door 3: TplDoorMissing: unknown component"}},
      {"Test-BadRefPath",
       {"Test-BadRefPath.json: Level/Door 4: TplDoor.partner: no object at path \"Door 9\""}},
      {"Test-UnknownKey", {"Test-UnknownKey.json: Level/Door 3: postion: unknown key"}},
      {"Test-UnknownField", {"Test-UnknownField.json: Level/Door 3: TplDoor.sped: unknown field"}},
  };
  for (const BadDocumentCase& c : cases) {
    SCOPED_TRACE(c.key);
    const size_t roots = Roots();
    // A build that fails half way has already created objects. The count shows whether they were
    // all freed again.
    const size_t live = LiveObjectCount();

    Logger::ClearCapture();
    EXPECT_FALSE(Templates::LoadNow(c.key));
    ASSERT_EQ(Logger::Captured().size(), 1u);
    for (const char* f : c.fragments)
      EXPECT_NE(Logger::Captured()[0].find(f), std::string::npos) << Logger::Captured()[0];
    EXPECT_EQ(Roots(), roots);
    EXPECT_EQ(LiveObjectCount(), live);
    // A failure is not cached, so a later request reads the document again.
    EXPECT_FALSE(Templates::Cached(c.key));

    // The same through the worker, so a failure built on the main thread also leaves nothing.
    Logger::ClearCapture();
    bool called = false;
    std::shared_ptr<Template> got;
    Templates::LoadTemplateAsync(c.key, [&](std::shared_ptr<Template> t) {
      called = true;
      got = std::move(t);
    });
    ASSERT_TRUE(StepUntil([&] { return called; }));
    // The callback still runs on failure, with null, so a caller waiting for it is not left
    // hanging.
    EXPECT_FALSE(got);
    ASSERT_EQ(Logger::Captured().size(), 1u);
    for (const char* f : c.fragments)
      EXPECT_NE(Logger::Captured()[0].find(f), std::string::npos) << Logger::Captured()[0];
    EXPECT_EQ(Roots(), roots);
    EXPECT_EQ(LiveObjectCount(), live);
  }
}

struct TextCase {
  const char* what;
  const char* text;
  const char* error;  // the whole message after the file name
};

// Checks that only the document can catch, on text in memory. Each either fails to parse or fails to build.
TEST_F(TemplateTest, DocumentChecksNameThePlaceOfTheFault) {
  // An object without a name is given by its place: "(root)" at the top, "L/children[0]" below. A
  // fault in the list itself reads "L: children[0]:" instead, since there is no object to name. In
  // the last row the empty path passes and only "Z" is refused.
  const TextCase cases[] = {
      {"a list at the top", "[1, 2]", "expected one object at the top of the document"},
      {"no name", R"({"tag": "x"})", "(root): name: missing"},
      {"unnamed child", R"({"name": "L", "children": [{"tag": "x"}]})", "L/children[0]: name: missing"},
      {"child not an object", R"({"name": "L", "children": [3]})", "L: children[0]: expected an object"},
      {"children not a list", R"({"name": "L", "children": {}})", "L: children: expected an array"},
      {"layer too high", R"({"name": "L", "layer": 32})", "L: layer: expected a layer 0..31, got 32"},
      {"unknown layer name", R"({"name": "L", "layer": "NoSuchLayer"})",
       "L: layer: unknown layer name \"NoSuchLayer\""},
      {"short position", R"({"name": "L", "position": [1, 2]})",
       "L: position: expected an array of 3 numbers"},
      {"two rotations", R"({"name": "L", "rotation": [0, 0, 0], "rotationQuat": [0, 0, 0, 1]})",
       "L: rotation: write either \"rotation\" or \"rotationQuat\", not both"},
      {"active as text", R"({"name": "L", "active": "yes"})", "L: active: expected true or false"},
      {"slash in a name", R"({"name": "L", "children": [{"name": "A/B"}]})",
       "L/children[0]: name: a name cannot contain '/'"},
      {"component without type", R"({"name": "L", "components": [{"fields": {}}]})",
       "L: components[0]: missing \"type\""},
      {"unknown component key", R"({"name": "L", "components": [{"type": "TplDoor", "field": {}}]})",
       "L: TplDoor: unknown key \"field\""},
      {"enabled as number", R"({"name": "L", "components": [{"type": "TplDoor", "enabled": 1}]})",
       "L: TplDoor.enabled: expected true or false"},
      {"int given a fraction",
       R"({"name": "L", "children": [{"name": "D", "components": [{"type": "TplDoor", "fields": {"steps": 1.5}}]}]})",
       "L/D: TplDoor.steps: expected int"},
      {"bad list element",
       R"({"name": "L", "components": [{"type": "TplDoor", "fields": {"stops": [1, "x"]}}]})",
       "L: TplDoor.stops: [1]: expected float"},
      {"reference to a missing component",
       R"({"name": "L", "children": [{"name": "A"}], "components": [{"type": "TplDoor", "fields": {"partner": "A"}}]})",
       "L: TplDoor.partner: object \"A\" has no component of the referenced type"},
      {"reference not a path",
       R"({"name": "L", "components": [{"type": "TplDoor", "fields": {"pivot": 3}}]})",
       "L: TplDoor.pivot: expected an object path"},
      {"reference in a list",
       R"({"name": "L", "components": [{"type": "TplBoard", "fields": {"all": ["", "Z"]}}]})",
       "L: TplBoard.all: no object at path \"Z\""},
  };
  // Taken once before the loop: every case must come back to the same count, so a leak in one case
  // fails the later ones too.
  const size_t live = LiveObjectCount();
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    std::unique_ptr<TemplateDocument> doc = TemplateDocument::Parse(c.text, "Mem.json", error);
    std::shared_ptr<Template> t;
    if (doc) {
      // A successful Parse must leave the error empty, so a message found afterwards can only come
      // from Build.
      EXPECT_TRUE(error.empty());
      t = doc->Build(error);
    }
    EXPECT_FALSE(t);
    EXPECT_EQ(error, std::string("Mem.json: ") + c.error);
    EXPECT_EQ(LiveObjectCount(), live);
  }
  // Parse and Build report; only the loader logs.
  EXPECT_TRUE(Logger::Captured().empty());
}

// Parse yields plain data and creates no scene objects, which is what allows a worker thread to do
// it. objectCount includes the root and all levels: L, A, B and C make 4.
TEST_F(TemplateTest, ParsingTouchesNoEngineObjects) {
  const size_t live = LiveObjectCount();
  std::string error;
  auto doc = TemplateDocument::Parse(
      R"({"name": "L", "children": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}]}]})", "Mem.json",
      error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(LiveObjectCount(), live);
  EXPECT_EQ(doc->name(), "L");
  EXPECT_EQ(doc->objectCount(), 4u);
  auto t = doc->Build(error);
  ASSERT_TRUE(t) << error;
  EXPECT_NE(t->prototype().transform().Find("B/C"), nullptr);
}

// The lookup returns -1 for a name it does not know, and Parse turns that into an error.
int LayerOf(std::string_view name) {
  if (name == "Ragdoll") return 9;
  return -1;
}

TEST_F(TemplateTest, LayersMayBeNamedOnceNamesAreKnown) {
  TemplateDocument::SetLayerByName(&LayerOf);
  std::string error;
  auto doc = TemplateDocument::Parse(R"({"name": "L", "layer": "Ragdoll"})", "Mem.json", error);
  ASSERT_TRUE(doc) << error;
  auto t = doc->Build(error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->prototype().layer(), 9);

  // Names are looked up in Parse, not in Build, so the lookup must be installed before the
  // document is parsed.
  EXPECT_FALSE(TemplateDocument::Parse(R"({"name": "L", "layer": "Nope"})", "Mem.json", error));
  EXPECT_EQ(error, "Mem.json: L: layer: unknown layer name \"Nope\"");
}

// ---------------------------------------------------------------- an App ending

TEST(TemplateLoaderResetTest, AnAppEndingDropsCallbacksStillOnTheirWay) {
  // This test stands outside the fixture because it needs two Apps in turn, so it switches the
  // echo off and on itself.
  Logger::SetEcho(false);
  int oldCalls = 0;
  {
    // This App ends without a single step, so both callbacks are still pending when it goes.
    App first;
    Templates::LoadTemplateAsync("Test-Good", [&](std::shared_ptr<Template>) { ++oldCalls; });
    // The second request has an empty key, so both a document to be read and a refusal are on
    // their way at the end.
    Templates::LoadTemplateAsync("", [&](std::shared_ptr<Template>) { ++oldCalls; });
  }
  App second;
  EXPECT_FALSE(Templates::Cached("Test-Good"));
  bool fresh = false;
  // A null template leaves fresh false, so a failed load runs into the frame limit and fails the
  // test.
  Templates::LoadTemplateAsync("Test-Good", [&](std::shared_ptr<Template> t) { fresh = t != nullptr; });
  for (int frame = 0; frame < 5000 && !fresh; ++frame) {
    second.Step(1 / 60.f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(fresh);
  // Checked after the second App has run frames, because a late result from the first would be
  // delivered there. oldCalls is declared outside both Apps, so even a stray callback would write
  // to a live variable.
  EXPECT_EQ(oldCalls, 0);
  Logger::SetEcho(true);
}

}  // namespace
}  // namespace wobble
