// One fixed step of a round's worth of characters: the player and nineteen bots from the character
// templates, all walking in wide circles on a ground box, with their controllers, walk cycles and contacts
// (physics included). One iteration is one 0.02 s frame holding exactly one fixed step; the mean and the
// 99th percentile are reported as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/scene/template_loader.hpp"
#include "step_times.hpp"

namespace wobble {
namespace {

constexpr float kStep = 0.02f;

[[gnu::noinline]] void MeasuredStep(App& app) {
  app.Step(kStep);
}

void BM_TwentyCharactersWalking(benchmark::State& state) {
  Logger::SetEcho(false);
  App app;
  SceneObject* ground = SceneObject::Create("Ground");
  ground->SetLayer(Layers::kGround);
  ground->transform().SetPosition(Vec3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>()->size = Vec3(1000, 1, 1000);
  std::vector<VelkController*> crowd;
  for (int i = 0; i < 20; ++i) {
    auto t = Templates::LoadNow(i == 0 ? "Player" : "Bot");
    if (!t) {
      state.SkipWithError("no character template");
      return;
    }
    const Vec3 at(4.0f * (i % 5) - 8, 0, 4.0f * (i / 5) - 6);
    crowd.push_back(t->Instantiate(at, Math::Identity())->GetComponent<VelkController>());
  }
  for (int i = 0; i < 50; ++i) app.Step(kStep);
  std::vector<double> times;
  times.reserve(4096);
  float time = 0;
  for (auto _ : state) {
    // Everyone walks the same slow circle, so the crowd keeps its spacing.
    time += kStep;
    const Vec2 input(std::sin(0.4f * time), std::cos(0.4f * time));
    for (VelkController* v : crowd)
      if (!v->useControls) v->EnemyInput = input;
    Input::SetAxisOverride("Horizontal", input.x);
    Input::SetAxisOverride("Vertical", input.y);
    const auto start = std::chrono::steady_clock::now();
    MeasuredStep(app);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
  Input::ClearAxisOverrides();
  int upright = 0;
  for (VelkController* v : crowd) upright += v->balanced && !v->isRagdoll ? 1 : 0;
  bench::ReportStepTimes(state, std::move(times));
  state.counters["upright_at_end"] = upright;
}

BENCHMARK(BM_TwentyCharactersWalking)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace wobble

BENCHMARK_MAIN();
