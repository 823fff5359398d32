/*
 * Handles memory pressure along two paths that share the lowMemory flag. Update samples the
 * allocator and frees idle memory, while the system's warning, subscribed to in Start, goes
 * through OnLowMemory to the alert panel and a countdown that ends the app. Reload cancels the
 * countdown, and after its own delay ReloadScene clears the flag, which lets the sampling resume,
 * and loads the splash screen. MemoryFlush is separate and tied to the alert only by the object
 * name it leaves alone.
 */
#include "services/memory_alert.hpp"

#include <cstdio>
#include <string>

#include "ads/ads_manager.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/tasks.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/memory.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_builder.hpp"

namespace wobble {
namespace {

constexpr const char* kAlertName = "Alert";
constexpr int kAlertCanvasOrder = 2000;  // above the scenes and the transition overlay (1000)
constexpr float kBytesPerMB = 1048576.0f;

// Seven significant digits without trailing zeros: 512 gives "512", 123.456789 gives "123.4568".
std::string Figure(float mb) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", mb);
  return text;
}

void LogAndSend(const char* name) {
  Logger::Info(name);
  AnalyticsSink::Current().DesignEvent(name);
}

// Does nothing when there is no current App.
void QuitApp() {
  if (App* app = App::Current()) app->Quit();
}

}  // namespace

MemoryAlert* MemoryAlert::Create() {
  if (MemoryAlert* existing = Instance()) return existing;
  using namespace ui;
  SceneObject* root = MakeCanvas(kAlertName, kAlertCanvasOrder);
  auto* alert = root->AddComponent<MemoryAlert>();
  // The button handlers hold this Ref rather than the raw pointer, so a press after the component
  // is gone does nothing.
  Ref<MemoryAlert> self = alert;

  // A dim over the whole screen keeps touches off the game below.
  Image* dim = MakePanel(&root->transform(), "AlertPanel", {{0, 0}, {0, 0}, AnchorPreset::Stretch},
                         Palette::kShade, "white");
  SceneObject* panel = dim->gameObject();
  panel->AddComponent<BackPanel>()->blocksBack = true;  // answered with its buttons only
  Transform* card = &MakePanel(&panel->transform(), "Card", {{0, 0}, {1100, 600}}, {1, 1, 1, 0.97f})
                         ->gameObject()
                         ->transform();
  MakeLabel(card, "Title", {{0, -50}, {1000, 140}, AnchorPreset::Top}, "LOW MEMORY", 90, Palette::kPink);
  MakeLabel(card, "Message", {{0, 30}, {960, 200}},
            "Your device is running out of memory. The game will close in a moment.", 44, Palette::kInk, 0);
  MakeButton(card, "Exit", {{-240, 60}, {400, 140}, AnchorPreset::Bottom}, "EXIT", Palette::kPink)
      ->onClick.AddListener([self] {
        if (self) self->Exit();
      });
  MakeButton(card, "Reload", {{240, 60}, {400, 140}, AnchorPreset::Bottom}, "RELOAD", Palette::kGreen)
      ->onClick.AddListener([self] {
        if (self) self->Reload();
      });
  // Must be set before Start runs: Start hides the panel through this field, and without it the
  // alert would show from the beginning.
  alert->AlertPanel = panel;
  return alert;
}

void MemoryAlert::Awake() {
  // The result of the claim is not kept. Start and Update compare themselves with Instance()
  // instead, so a copy that lost the claim neither subscribes nor measures.
  ClaimInstance(this);
}

void MemoryAlert::Start() {
  if (Instance() != this) return;
  Ref<MemoryAlert> self = this;
  warning_ = DeviceMemory::SubscribeLowMemory([self] {
    if (self) self->OnLowMemory();
  });
  if (AlertPanel) AlertPanel->SetActive(false);
  DeviceMemory::UnloadUnusedAssets();
}

void MemoryAlert::OnDestroy() {
  // Zero means not subscribed, as in a copy that left Start early, so there is nothing to undo.
  if (warning_) DeviceMemory::UnsubscribeLowMemory(warning_);
  warning_ = 0;
}

// The allocator is read at the check only: its statistics walk its free lists, too costly for each frame.
void MemoryAlert::Update() {
  if (lowMemory || Instance() != this) return;
  time_ += Time::deltaTime();
  if (time_ <= kCheckSeconds) return;
  time_ = 0;
  Measure();
  // 400 MB reserved with 300 in use leaves 100 idle and goes on to free memory; 390 with 300
  // leaves exactly 90 and stops here.
  if (m_reservedRam - m_allocatedRam <= kIdleLimitMB) return;
  FreeIdleMemory();
  Logger::Info("Memory Cleaned");
  // Measured again so that the log line shows the figures after the cleaning.
  Measure();
  Logger::Info("Allocated " + Figure(m_allocatedRam) + "Mb / Reserved " + Figure(m_reservedRam) + "MB");
}

void MemoryAlert::Measure() {
  const DeviceMemory::AllocatorStats s = DeviceMemory::ReadAllocator();
  m_allocatedRam = static_cast<float>(s.allocated) / kBytesPerMB;
  m_reservedRam = static_cast<float>(s.reserved) / kBytesPerMB;
}

void MemoryAlert::FreeIdleMemory() {
  // Unloading comes first, so that what it gives back is already free when the allocator is
  // trimmed.
  DeviceMemory::UnloadUnusedAssets();
  DeviceMemory::Trim();
}

void MemoryAlert::OnLowMemory() {
  // Read before LowerOnce is set below. Nothing here resets that flag, so the third and later
  // warnings are also reported under the second name.
  const bool first = !LowerOnce;
  AnalyticsSink::Current().DesignEvent(first ? "LowMemory:EngineReported1" : "LowMemory:EngineReported2");
  Logger::Info(first ? "Lower Cleaned" : "Lower Cleaned2");
  LowerOnce = true;
  if (AdsManager* ads = AdsManager::Instance()) ads->ForceDispose();
  FreeIdleMemory();
  lowMemory = true;
  if (AlertPanel) AlertPanel->SetActive(true);
  // Each warning starts its own countdown: with two warnings 1 s apart, the first still quits 3 s
  // after it came.
  StartCoroutine(QuitLater());
}

Routine MemoryAlert::QuitLater() {
  co_await WaitForSecondsRealtime(kQuitSeconds);
  Exit2();
}

void MemoryAlert::Exit() {
  LogAndSend("Exit By Button");
  QuitApp();
}

void MemoryAlert::Exit2() {
  LogAndSend("Exit By Timer");
  QuitApp();
}

// Reloading takes the player back to normal, so the quits the warnings set going are called off.
void MemoryAlert::Reload() {
  if (SceneObject* flash = FindWithTag("Flash")) Destroy(flash);
  FreeIdleMemory();
  // Has to come before ReloadLater is started, or it would stop the reload as well. A second press
  // therefore restarts the 1 s wait.
  StopAllCoroutines();
  StartCoroutine(ReloadLater());
  // A pause may have left the scale at 0. ReloadLater waits in real time, so it does not depend on
  // this.
  Time::SetTimeScale(1);
}

Routine MemoryAlert::ReloadLater() {
  co_await WaitForSecondsRealtime(kReloadSeconds);
  ReloadScene();
}

void MemoryAlert::ReloadScene() {
  lowMemory = false;
  if (AlertPanel) AlertPanel->SetActive(false);
  SceneManager::LoadScene("SplashScreen");
}

void MemoryFlush::Start() {
  // Goes through the active scene and the persistent one. Inactive roots stay, and the object this
  // component sits on gets no exemption.
  for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::PersistentScene()})
    for (SceneObject* root : scene->GetRootGameObjects())
      if (root->activeSelf() && root->name() != kAlertName) Destroy(root);
  // After this frame's destruction, so that what the destroyed objects held counts as unused.
  MainThread::Post([] { DeviceMemory::UnloadUnusedAssets(); });
}

WOBBLE_REGISTER_COMPONENT(MemoryAlert, WOBBLE_FIELD(AlertPanel), WOBBLE_FIELD(lowMemory), WOBBLE_FIELD(time_),
                          WOBBLE_FIELD(LowerOnce), WOBBLE_FIELD(m_allocatedRam), WOBBLE_FIELD(m_reservedRam),
                          WOBBLE_FIELD(m_monoRam))
WOBBLE_REGISTER_COMPONENT(MemoryFlush)

}  // namespace wobble
