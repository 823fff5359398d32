#pragma once
// The per-frame work the main loop drives but does not own: the scene's objects, input, physics, tweens,
// drawing. Each is a FrameSystem, called at its places of docs/frame-order.md; systems add themselves when
// they are first used and are told to reset when an App starts or ends.

namespace wobble {

class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void BeginFrame() {}                 // input
  virtual void RunPendingStarts() {}           // before the fixed steps, and again before the updates
  virtual void FixedUpdate() {}                // inside each fixed step, first
  virtual void PhysicsStep(float /*step*/) {}  // inside each fixed step, after fixed updates
  virtual void Update() {}
  virtual void AfterUpdate(float /*dt*/, float /*unscaledDt*/) {}  // tweens
  virtual void LateUpdate() {}
  virtual void Draw() {}
  virtual void EndFrame() {}  // after the end-of-frame routines: destruction, scene loads
  virtual void Reset() {}
  // The App was asked to quit (once): what must outlast the process is saved now.
  virtual void OnQuit() {}
  // The app went out of sight (App::EnterBackground) or came back. A phone may end a process in the
  // background without another word, and forbids drawing there.
  virtual void OnEnterBackground() {}
  virtual void OnEnterForeground() {}
};

namespace FrameSystems {
// Lower order runs first within a phase.
void Add(FrameSystem* system, int order);
void Remove(FrameSystem* system);
}  // namespace FrameSystems

}  // namespace wobble
