/*
 * Creates the process-wide services in a fixed order. The four managers with an instance test are
 * skipped when they already exist, so the splash screen and a scene started directly can both call
 * this.
 */
#include "flow/process_services.hpp"

#include "ads/ads_manager.hpp"
#include "core/level_manager.hpp"
#include "platform/scene/objects.hpp"
#include "services/haptics_manager.hpp"
#include "services/internet_check.hpp"
#include "services/internet_ping_check.hpp"
#include "services/memory_alert.hpp"
#include "services/mobile_notification_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

void EnsureProcessServices() {
  if (!LevelManager::Instance()) SceneObject::Create("LevelManager")->AddComponent<LevelManager>();
  if (!SoundManager::Instance()) SceneObject::Create("SoundManager")->AddComponent<SoundManager>();
  if (!HapticsManager::instance()) SceneObject::Create("HapticsManager")->AddComponent<HapticsManager>();
  // It survives scene changes by itself (a process singleton).
  if (!AdsManager::Instance()) SceneObject::Create("AdsManager")->AddComponent<AdsManager>();
  // These are called on each run without a test here; what a repeated call does is up to each
  // Create.
  MemoryAlert::Create();
  InternetCheckAndReviewPop::Create();
  InternetPingCheck::Create();
  MobileNotificationManager::Create();
}

}  // namespace wobble
