/*
 * Runs the frame from three systems that share one State: the first zeroes the current counters
 * and starts the clock, the second gathers and draws the world, the last presents and copies the
 * counters into last. The free functions read or change that same State between these steps. A
 * screenshot request waits in it until a frame is presented with a window, or fails when there is
 * no window or the App ends.
 */
#include "platform/render/renderer.hpp"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/render/gl_backend.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_frame.hpp"
#include "platform/render/render_target.hpp"
#include "platform/render/window.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/frame_system.hpp"
#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

using Clock = std::chrono::steady_clock;

// The two FrameData stay here between frames so that their vectors keep their capacity. viewFrame
// is separate from frame, and each camera with a target texture overwrites it in turn.
struct State {
  RenderStats current;
  RenderStats last;
  FrameData frame;
  FrameData viewFrame;
  std::vector<Camera*> viewCameras;
  Clock::time_point frameStart = Clock::now();
  uint64_t frames = 0;  // presented since the App started
  uint64_t timed = 0;
  double timedMs = 0;
  std::string screenshotPath;
  std::function<void(bool)> screenshotDone;
  bool screenshotPending = false;
  bool headlessGather = true;
};

// The state is built at the first call, so a caller running during static initialization still
// finds it ready.
State& S() {
  static State state;
  return state;
}

// The request is cleared before done runs, because done may itself ask for another screenshot;
// clearing afterwards would wipe that new request.
void FinishScreenshot(bool ok) {
  State& s = S();
  auto done = std::move(s.screenshotDone);
  s.screenshotDone = nullptr;
  s.screenshotPending = false;
  s.screenshotPath.clear();
  if (done) done(ok);
}

// GL hands rows over from the bottom, PNG wants the top first: with height 3, output row 0 is
// input row 2. Needs width * height * 4 bytes, four to a pixel, and does not check this itself.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& bottomUp) {
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> topDown(bottomUp.size());
  for (int y = 0; y < height; ++y) std::copy_n(&bottomUp[(height - 1 - y) * row], row, &topDown[y * row]);
  return stbi_write_png(path.c_str(), width, height, 4, topDown.data(), static_cast<int>(row)) != 0;
}

// Before anything else in the frame: the clock of the frame's own work, and fresh counters.
class FrameStartSystem : public FrameSystem {
 public:
  void BeginFrame() override {
    State& s = S();
    s.frameStart = Clock::now();
    s.current = RenderStats{};
  }
  // A waiting screenshot is ended with false here, so its done is still called and the request
  // does not leak into the next App.
  void Reset() override {
    State& s = S();
    if (s.screenshotPending) {
      Logger::Info("screenshot " + s.screenshotPath + " not written: the App ended first");
      FinishScreenshot(false);
    }
    s.current = s.last = RenderStats{};
    s.frames = s.timed = 0;
    s.timedMs = 0;
    s.headlessGather = true;
    QualitySettings::ResetToDefaults();
  }
};

// The cameras with a target texture, before the screen's world so that the UI reads this frame's pictures.
void DrawViews(GlBackend* backend, State& s) {
  s.viewCameras.clear();
  for (Camera* c : RenderRegistry::Cameras())
    if (c->targetTexture) s.viewCameras.push_back(c);
  for (Camera* c : s.viewCameras) {
    // Each view counts into its own stats, and just its draw calls are added to the frame. Its
    // instances and batches would otherwise mix with those of the screen's camera.
    RenderStats view;
    CollectView(*c, s.viewFrame, view);
    if (backend) backend->DrawView(s.viewFrame, *c->targetTexture, view);
    s.current.views++;
    s.current.drawCallsWorld += view.drawCallsWorld;
  }
}

class WorldSystem : public FrameSystem {
 public:
  // Without a window the frame is gathered or, if that is turned off, just the renderers are
  // counted. With a window in the background the gather goes on but the backend is left alone.
  void Draw() override {
    State& s = S();
    const int w = Screen::width(), h = Screen::height();
    Window* window = Window::Current();
    if (!window && !s.headlessGather) {
      s.current.renderers = static_cast<int>(RenderRegistry::Renderers().size());
      return;
    }
    // A phone forbids GL calls in the background.
    const bool draw = window && !App::InBackground();
    // A null backend still gathers and counts the views, it just draws none of them.
    DrawViews(draw ? &window->backend() : nullptr, s);
    CollectFrame(w, h, s.frame, s.current);
    if (draw) window->backend().DrawWorld(s.frame, w, h, s.current);
  }
};

class PresentSystem : public FrameSystem {
 public:
  void Draw() override {
    State& s = S();
    Window* window = Window::Current();
    if (window && App::InBackground()) {
      // Nothing is shown out of sight; a screenshot waits for the first frame back.
    } else if (window) {
      std::vector<uint8_t> pixels;
      int w = 0, h = 0;
      // The pixels are asked for only when a screenshot waits, and before the swap, after which
      // the back buffer's content is undefined.
      window->backend().Present(s.screenshotPending ? &pixels : nullptr, &w, &h);
      window->Swap();
      if (s.screenshotPending) {
        // WritePng indexes by width and height alone, so the size must match first: 1920 x 1080
        // needs 8294400 bytes. The cast makes the product size_t instead of int.
        const bool ok = w > 0 && h > 0 && pixels.size() == static_cast<size_t>(w) * h * 4 &&
                        WritePng(s.screenshotPath, w, h, pixels);
        if (!ok) Logger::Info("screenshot " + s.screenshotPath + " could not be written");
        // done runs before last is updated below, so LastFrame() inside it still gives the frame
        // before this one.
        FinishScreenshot(ok);
      }
    } else if (s.screenshotPending) {
      Logger::Info("screenshot " + s.screenshotPath + " not written: no window");
      FinishScreenshot(false);
    }
    s.last = s.current;
    // The first frame is counted but not timed, so after three frames timed is 2. The time
    // includes Swap, and with it any wait for vsync.
    if (++s.frames > 1) {
      s.timedMs += std::chrono::duration<double, std::milli>(Clock::now() - s.frameStart).count();
      s.timed++;
    }
  }
};

FrameStartSystem gStart;
WorldSystem gWorld;
PresentSystem gPresent;

}  // namespace

namespace RenderRegistry {
// The systems are static objects, so these pointers hold until the program exits.
void EnsureSystems() {
  FrameSystems::Add(&gStart, -100);
  FrameSystems::Add(&gWorld, 500);
  FrameSystems::Add(&gPresent, 900);
}
}  // namespace RenderRegistry

namespace Renderer {

const RenderStats& LastFrame() {
  return S().last;
}

const RenderStats& CurrentFrame() {
  return S().current;
}

// BeginFrame zeroes the counter, so calls add up within one frame.
void AddUiDrawCalls(int calls) {
  RenderRegistry::EnsureSystems();
  S().current.drawCallsUi += calls;
}

void BindFrameTarget() {
  if (Window* window = Window::Current()) window->backend().BindTarget();
}

// A negative count from the backend is reported as 0.
int FrameTargetSamples() {
  Window* window = Window::Current();
  return window ? std::max(0, window->backend().targetSamples()) : 0;
}

// 50 ms over 4 timed frames gives 12.5; before the first timed frame it gives 0 instead of
// dividing by zero.
double FrameMsMean() {
  const State& s = S();
  return s.timed ? s.timedMs / static_cast<double>(s.timed) : 0.0;
}

uint64_t FramesTimed() {
  return S().timed;
}

void SetHeadlessGather(bool gather) {
  RenderRegistry::EnsureSystems();
  S().headlessGather = gather;
}

bool headlessGather() {
  return S().headlessGather;
}

// The counters come from the last presented frame, but width, height and gles are read at the
// moment of the call. A line too long for the buffer would be cut, not overflow it.
std::string StatsJson() {
  const RenderStats& r = S().last;
  char line[512];
  std::snprintf(line, sizeof(line),
                "{\"draw_calls_world\":%d,\"draw_calls_ui\":%d,\"frame_ms_mean\":%.3f,\"frames_timed\":%llu,"
                "\"instances\":%d,\"batches\":%d,\"shadow_casters\":%d,\"shadow_map\":%d,\"msaa\":%d,"
                "\"particles\":%d,\"views\":%d,\"width\":%d,\"height\":%d,\"drawn\":%s,\"gles\":%s}",
                r.drawCallsWorld, r.drawCallsUi, FrameMsMean(), static_cast<unsigned long long>(S().timed),
                r.instances, r.batches, r.shadowCasters, r.shadowMapSize, r.msaaSamples, r.particles, r.views,
                Screen::width(), Screen::height(), r.drawn ? "true" : "false",
                Window::Current() && Window::Current()->isGles() ? "true" : "false");
  return line;
}

}  // namespace Renderer

namespace Screenshot {

void Request(std::string path, std::function<void(bool ok)> done) {
  RenderRegistry::EnsureSystems();
  State& s = S();
  if (s.screenshotPending) {
    Logger::Info("screenshot " + s.screenshotPath + " replaced by " + path);
    // The replaced request gets its done(false) before the new one is stored.
    FinishScreenshot(false);
  }
  s.screenshotPath = std::move(path);
  s.screenshotDone = std::move(done);
  s.screenshotPending = true;
}

bool pending() {
  return S().screenshotPending;
}

}  // namespace Screenshot
}  // namespace wobble
