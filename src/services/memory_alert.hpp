#pragma once
// The memory watchdog. Every 5 s of game time it compares what the allocator has reserved with what is in
// use and, when more than 90 MB lie idle, unloads unused assets and trims the allocator. On the system's
// low-memory warning it releases the ads, frees what it can, shows its alert and quits 3 s later, unless
// the player reloads from the alert. One per process, on the object named "Alert" that MemoryFlush spares.
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class MemoryAlert : public Component, public ProcessSingleton<MemoryAlert> {
 public:
  static constexpr float kCheckSeconds = 5;
  static constexpr float kIdleLimitMB = 90;
  // Real seconds: the pause screen and a shown video hold game time at 0.
  static constexpr float kQuitSeconds = 3;
  static constexpr float kReloadSeconds = 1;

  Ref<SceneObject> AlertPanel;
  bool lowMemory = false;    // a warning is being handled; the periodic check waits
  float time_ = 0;           // game time since the last periodic check
  bool LowerOnce = false;    // a warning has come in this process: no ads from then on
  float m_allocatedRam = 0;  // MB in use at the last check
  float m_reservedRam = 0;   // MB reserved at the last check
  float m_monoRam = 0;       // not maintained

  static MemoryAlert* Instance() { return ProcessSingleton<MemoryAlert>::Instance(); }
  // The watchdog and its alert panel on a new object "Alert", unless there is one already.
  static MemoryAlert* Create();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void OnLowMemory();
  void Exit();    // the alert's exit button
  void Exit2();   // the quit 3 s after a warning
  void Reload();  // the alert's reload button
  void ReloadScene();

 private:
  void Measure();
  static void FreeIdleMemory();
  Routine QuitLater();
  Routine ReloadLater();
  int warning_ = 0;
};

// Clears its scene when it starts: every live root object but the alert ("Alert", with all it holds) is
// destroyed, in the scene and among the objects that survive scene changes; then unused assets unload.
class MemoryFlush : public Component {
 public:
  void Start() override;
};

}  // namespace wobble
