#pragma once
// The main loop. Each frame follows docs/frame-order.md. Tests drive it on a virtual clock with Step(dt);
// the game runs it with Run(), on a real clock with a frame limiter when windowed.
#include <cstdint>

namespace wobble {

struct AppOptions {
  bool virtualClock = true;  // each frame lasts exactly 1 / target frame rate (or 1/60)
};

class App {
 public:
  explicit App(AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  static App* Current();

  // One frame of exactly dt unscaled seconds.
  void Step(float dt);
  // Runs frames until Quit() or maxFrames (when >= 0).
  void Run(int64_t maxFrames = -1);
  // Ends Run() after the current frame; the frame systems hear it at once (the preference store saves).
  void Quit();
  bool quitRequested() const { return quit_; }

 private:
  AppOptions options_;
  double accumulator_ = 0;
  bool quit_ = false;
};

}  // namespace wobble
