// Template costs at level size: checking and building a 2,041-object document, copying it into the scene
// and destroying the copy, and one frame of 2,000 objects with three updating components each.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/template_document.hpp"

namespace wobble {
namespace {

// Times three template costs and one frame-update cost. A generated JSON course is the shared
// input: one benchmark parses and builds its text in every iteration, another builds it once and
// then instantiates and destroys copies of it. The components named in the course are registered
// with their fields, so the document can refer to them by type name. The frame benchmark uses no
// document and attaches its own components directly to scene objects. Each benchmark creates its
// own App before any scene work.
class BenchSpin : public Component {
 public:
  float speed = 0;
  Vec3 axis{0, 1, 0};
};
WOBBLE_REGISTER_COMPONENT(BenchSpin, WOBBLE_FIELD(speed), WOBBLE_FIELD(axis));

class BenchLink : public Component {
 public:
  // Unique across the course, from 0 to 1999: tile 7 of group 3 gets 3 * 50 + 7 = 157.
  int id = 0;
  Ref<Transform> group;
  Ref<BenchSpin> spin;
};
WOBBLE_REGISTER_COMPONENT(BenchLink, WOBBLE_FIELD(id), WOBBLE_FIELD(group), WOBBLE_FIELD(spin));

constexpr int kGroups = 40;
constexpr int kTilesPerGroup = 50;

// A course of 40 groups of 50 tiles: each group spins, each tile links back to its group's transform and
// spinner, every other tile spins as well.
std::string CourseDocument() {
  nlohmann::json groups = nlohmann::json::array();
  for (int g = 0; g < kGroups; ++g) {
    const std::string groupName = "Group " + std::to_string(g);
    nlohmann::json tiles = nlohmann::json::array();
    for (int t = 0; t < kTilesPerGroup; ++t) {
      nlohmann::json components = nlohmann::json::array();
      // Both references hold the same group name; the field's type decides whether it means that
      // object's Transform or its BenchSpin. Group names must therefore stay unique, while tile
      // names repeat in every group.
      components.push_back(
          {{"type", "BenchLink"},
           {"fields", {{"id", g * kTilesPerGroup + t}, {"group", groupName}, {"spin", groupName}}}});
      if (t % 2 == 0) components.push_back({{"type", "BenchSpin"}, {"fields", {{"speed", t * 0.5}}}});
      // Tiles lie in rows of ten, so tile 27 sits at x 7, z 2. The five rows end at z 4, well
      // inside the 12 units between groups.
      tiles.push_back({{"name", "Tile " + std::to_string(t)},
                       {"position", {t % 10, 0, t / 10}},
                       {"rotation", {0, t * 7, 0}},
                       {"components", components}});
    }
    groups.push_back(
        {{"name", groupName},
         {"position", {0, 0, g * 12}},
         {"components", {{{"type", "BenchSpin"}, {"fields", {{"speed", 30}, {"axis", {0, 1, 0}}}}}}},
         {"children", tiles}});
  }
  nlohmann::json root = {{"name", "Course"}, {"tag", "Level"}, {"children", groups}};
  return root.dump();
}

// Returns null when either parsing or building fails, after logging the error; callers must check
// before use.
std::shared_ptr<Template> BuildCourse() {
  std::string error;
  auto doc = TemplateDocument::Parse(CourseDocument(), "Course.json", error);
  std::shared_ptr<Template> t = doc ? doc->Build(error) : nullptr;
  if (!t) Logger::Info("benchmark course failed: " + error);
  return t;
}

void BM_ParseAndBuildTemplate2000(benchmark::State& state) {
  App app;
  const std::string text = CourseDocument();
  for (auto _ : state) {
    std::string error;
    auto doc = TemplateDocument::Parse(text, "Course.json", error);
    std::shared_ptr<Template> t = doc ? doc->Build(error) : nullptr;
    if (!t) {
      state.SkipWithError(error.c_str());
      // Leaving the loop here also keeps the null document from being read for the object count
      // below.
      break;
    }
    benchmark::DoNotOptimize(t.get());
    state.counters["objects"] = static_cast<double>(doc->objectCount());
  }
  state.SetLabel("1 + 40 groups + 2000 tiles");
}
BENCHMARK(BM_ParseAndBuildTemplate2000)->Unit(benchmark::kMillisecond);

void BM_InstantiateTemplate2000(benchmark::State& state) {
  App app;
  std::shared_ptr<Template> course = BuildCourse();
  if (!course) {
    state.SkipWithError("course document failed");
    return;
  }
  // Counted once on the prototype, outside the timing: 2000 links plus 40 group and 1000 tile
  // spinners give 3040.
  const auto links = course->prototype().GetComponentsInChildren<BenchLink>(true);
  const auto spins = course->prototype().GetComponentsInChildren<BenchSpin>(true);
  state.counters["components"] = static_cast<double>(links.size() + spins.size());
  for (auto _ : state) {
    SceneObject* copy = course->Instantiate(Vec3(0), Math::Identity());
    benchmark::DoNotOptimize(copy);
    // Destroyed within the iteration, so the scene does not grow from copy to copy and the time
    // covers both halves.
    DestroyImmediate(copy);
  }
  state.SetLabel("instantiate + destroy, 2041 objects");
}
BENCHMARK(BM_InstantiateTemplate2000)->Unit(benchmark::kMillisecond);

float gSink = 0;

class BenchUpdateA : public Component {
 public:
  float t = 0;
  void Update() override { t += 0.016f; }
};
class BenchUpdateB : public Component {
 public:
  int n = 0;
  void Update() override { ++n; }
};
class BenchUpdateC : public Component {
 public:
  void Update() override { gSink += 1.0f; }
};

void BM_UpdateFrame2000x3(benchmark::State& state) {
  App app;
  for (int i = 0; i < 2000; ++i) {
    SceneObject* o = SceneObject::Create("Obj " + std::to_string(i));
    o->AddComponent<BenchUpdateA>();
    o->AddComponent<BenchUpdateB>();
    o->AddComponent<BenchUpdateC>();
  }
  app.Step(1 / 60.f);  // the starts
  for (auto _ : state) app.Step(1 / 60.f);
  // Keeps the sum written by BenchUpdateC observable, so its additions cannot be discarded as
  // unused.
  benchmark::DoNotOptimize(gSink);
  state.SetLabel("2000 objects x 3 updating components");
}
BENCHMARK(BM_UpdateFrame2000x3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wobble

BENCHMARK_MAIN();
