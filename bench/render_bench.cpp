// Frames of the RenderBench scene (300 primitives, 20 characters): gathered headless, and drawn with GL at
// 1280 x 720 at each graphics quality tier (Mesa's llvmpipe here; no X needed: SDL's offscreen driver).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/render/quality.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/scene.hpp"

namespace wobble {
namespace {

// The quality tiers as the graphics setting applies them, at slider values 0.2, 0.5, 0.75 and 1.
void ApplyTier(int tier) {
  struct Tier {
    int samples;
    bool soft;
    ShadowResolution resolution;
    int cascades;
    float distance;
  };
  const Tier tiers[] = {{0, false, ShadowResolution::kLow, 0, 0},
                        {2, false, ShadowResolution::kMedium, 20, 40},
                        {4, false, ShadowResolution::kHigh, 2, 52.5f},
                        {4, true, ShadowResolution::kVeryHigh, 4, 70}};
  const Tier& t = tiers[tier];
  QualitySettings::SetAntiAliasing(t.samples);
  QualitySettings::SetSoftParticles(t.soft);
  QualitySettings::SetShadowResolution(t.resolution);
  QualitySettings::SetShadowCascades(t.cascades);
  QualitySettings::SetShadowDistance(t.distance);
}

void LoadBenchScene(App& app) {
  SceneManager::LoadScene("RenderBench");
  for (int i = 0; i < 3; ++i) app.Step(1 / 60.f);  // loaded, started, targets made
}

void BM_GatherHeadless(benchmark::State& state) {
  Logger::SetEcho(false);
  App app;
  LoadBenchScene(app);
  for (auto _ : state) app.Step(1 / 60.f);
  state.counters["instances"] = Renderer::LastFrame().instances;
  state.counters["batches"] = Renderer::LastFrame().batches;
}
BENCHMARK(BM_GatherHeadless)->Unit(benchmark::kMillisecond);

void BM_DrawTier(benchmark::State& state) {
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Logger::SetEcho(false);
  std::unique_ptr<Window> window = Window::Create({.width = 1280, .height = 720, .vsync = false});
  if (!window) {
    state.SkipWithError("no GL context");
    return;
  }
  {
    App app(AppOptions{.virtualClock = true});
    ApplyTier(static_cast<int>(state.range(0)));
    LoadBenchScene(app);
    for (auto _ : state) app.Step(1 / 60.f);
    const RenderStats& s = Renderer::LastFrame();
    state.counters["draw_calls"] = s.drawCallsWorld;
    state.counters["msaa"] = s.msaaSamples;
    state.counters["shadow_map"] = s.shadowMapSize;
  }
}
BENCHMARK(BM_DrawTier)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace wobble

BENCHMARK_MAIN();
