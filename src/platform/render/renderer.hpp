#pragma once
// The frame's drawing, in three frame systems: the world at Draw order 500 (shadow map, opaque instanced
// batches, sky, see-through batches, particles, trails), the UI toolkit at 600 into the same target, and the
// presenter at 900 (resolves anti-aliasing, writes a requested screenshot, swaps). Headless, the world pass
// still gathers and counts what it would draw; nothing is drawn.
#include <cstdint>
#include <functional>
#include <string>

namespace wobble {

struct RenderStats {
  int drawCallsWorld = 0;
  int drawCallsUi = 0;
  int renderers = 0;      // enabled mesh renderers
  int instances = 0;      // of them, inside the camera's view
  int batches = 0;        // instanced groups drawn for them (mesh x texture x see-through)
  int shadowCasters = 0;  // instances drawn into the shadow map
  int shadowBatches = 0;
  int particles = 0;     // live particles in view of a camera
  int trailPoints = 0;   // ribbon points of enabled trails
  bool shadows = false;  // a shadow map belongs to this frame
  int shadowMapSize = 0;
  int msaaSamples = 0;  // samples of the frame's target; 0 headless or without anti-aliasing
  bool drawn = false;   // false headless
  int views = 0;        // cameras drawn into render targets (their draw calls count as the world's)
};

namespace Renderer {

// The last frame that was presented, and the one being drawn.
const RenderStats& LastFrame();
const RenderStats& CurrentFrame();

// The UI toolkit counts each of its draw calls here.
void AddUiDrawCalls(int calls);

// Binds the frame's colour target with a full viewport (what the UI draws into between the world pass and
// the presenter). Does nothing headless.
void BindFrameTarget();
// Samples of the frame's target (0 when single-sampled or headless).
int FrameTargetSamples();

// Mean time in milliseconds of a frame's own work (from the start of the frame to the end of presenting),
// over every frame after the first (the first one compiles shaders and makes targets).
double FrameMsMean();
uint64_t FramesTimed();

// Without a window the world pass still gathers and counts what it would draw, unless told not to: a
// headless round that nobody looks at skips the gather (the count of renderers is still kept). Every App
// starting or ending turns the gather back on.
void SetHeadlessGather(bool gather);
bool headlessGather();

// One line: {"draw_calls_world":N,"draw_calls_ui":N,"frame_ms_mean":X,...,"gles":B} for the last frame (B:
// whether it was drawn on an OpenGL ES context).
std::string StatsJson();

}  // namespace Renderer

namespace Screenshot {
// Writes the next presented frame as a PNG at path. done(ok), when given, is called after the attempt; it
// fails (one log line) headless or when the file cannot be written. A later request replaces an earlier one
// not yet taken.
void Request(std::string path, std::function<void(bool ok)> done = {});
bool pending();
}  // namespace Screenshot

}  // namespace wobble
