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

  // The system took the app out of sight (a phone's home button, a call, the screen locked; a minimised
  // window on a desktop) or gave it back. SDL's lifecycle events and the window's minimise and restore call
  // these; each acts once per change and the frame systems hear it at once: sound stops, fingers are let
  // go, the preference store is made durable, nothing is drawn while away.
  void EnterBackground();
  void EnterForeground();
  bool inBackground() const { return background_; }
  // The current App is in the background (false without one).
  static bool InBackground();
  // How often the current App has gone to the background: a trip there and back between two frames (as
  // Android delivers them once the app is in front again) still shows as a change.
  static uint64_t BackgroundVisits();

 private:
  AppOptions options_;
  double accumulator_ = 0;
  bool quit_ = false;
  bool background_ = false;
  uint64_t backgroundVisits_ = 0;
  int lifecycleListener_ = 0;
};

}  // namespace wobble
