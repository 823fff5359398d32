/*
 * Runs a ping as a coroutine and hands the caller a verdict, with the measured milliseconds in the
 * two-argument callbacks. Each entry point marks the component busy and starts PingRoutine, which
 * polls until there is an answer or the time-out is reached. The routine clears busy and tempTime
 * before it calls back, so a callback can itself start the next check.
 */
#include "services/internet_ping_check.hpp"

#include "platform/runtime/logger.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/services/ping.hpp"

namespace wobble {

namespace {
constexpr float kPollSeconds = 0.05f;
}

InternetPingCheck* InternetPingCheck::Create() {
  if (InternetPingCheck* existing = Instance()) return existing;
  return SceneObject::Create("InternetPingCheck")->AddComponent<InternetPingCheck>();
}

void InternetPingCheck::Awake() {
  if (!ClaimInstance(this)) return;
  if (pingServerAddress.empty()) pingServerAddress = Settings::Get().pingServerAddress;
}

void InternetPingCheck::CheckInternetConnection(std::function<void(bool)> callback) {
  if (busy) return;
  busy = true;
  // The wrapper is never empty, so PingRoutine's own test of its callback cannot catch an empty
  // one here; the wrapper has to test the caller's.
  StartCoroutine(PingRoutine(pingServerAddress, true, [callback](bool ok, int) {
    if (callback) callback(ok);
  }));
}

void InternetPingCheck::CheckInternetConnection(std::function<void(bool, int)> callback) {
  if (busy) return;
  busy = true;
  StartCoroutine(PingRoutine(pingServerAddress, false, std::move(callback)));
}

void InternetPingCheck::CheckPing(std::string ip, std::function<void(bool, int)> callback) {
  busy = true;
  StartCoroutine(PingRoutine(std::move(ip), false, std::move(callback)));
}

// The time-out counts one frame's time per poll, as the check always has.
Routine InternetPingCheck::PingRoutine(std::string address, bool realTime,
                                       std::function<void(bool, int)> callback) {
  const Ping ping(std::move(address));
  // With timeOut 1 at a steady 60 frames per second, each poll adds about 0.017, so about 60 polls
  // of 0.05 s pass, some 3 s of waiting.
  while (!ping.isDone() && tempTime < timeOut) {
    tempTime += realTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (realTime)
      co_await WaitForSecondsRealtime(kPollSeconds);
    else
      co_await WaitForSeconds(kPollSeconds);
  }
  busy = false;
  // Compared strictly below: with waitTimeSeconds at 120, an answer in 119 ms passes and one in
  // 120 ms fails.
  const int ms = ping.time();
  Logger::Warning("Ping is : " + std::to_string(ms));
  // A ping that got no answer has no time (-1), which must not read as a quick one.
  const bool ok = ms >= 0 && timeOut > tempTime && waitTimeSeconds > ms;
  tempTime = 0;
  if (callback) callback(ok, ms);
}

WOBBLE_REGISTER_COMPONENT(InternetPingCheck, WOBBLE_FIELD(busy), WOBBLE_FIELD(tempTime),
                          WOBBLE_FIELD(timeOut), WOBBLE_FIELD(waitTimeSeconds),
                          WOBBLE_FIELD(pingServerAddress))

}  // namespace wobble
