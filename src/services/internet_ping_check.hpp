#pragma once
// The ping test, one per process (it survives scene changes), for controls that want to know whether the
// network answers quickly: a ping of the settings' server (or a given address) that passes when it answers
// within waitTimeSeconds milliseconds and before timeOut runs out. No part of the game calls it.
#include <functional>
#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class InternetPingCheck : public Component, public ProcessSingleton<InternetPingCheck> {
 public:
  bool busy = false;
  float tempTime = 0;
  float timeOut = 1;
  int waitTimeSeconds = 120;  // compared with the ping time in milliseconds
  std::string pingServerAddress;

  static InternetPingCheck* Instance() { return ProcessSingleton<InternetPingCheck>::Instance(); }
  static InternetPingCheck* Create();

  void Awake() override;

  // Ignored while a check runs. This form counts real time, the others game time.
  void CheckInternetConnection(std::function<void(bool)> callback);
  void CheckInternetConnection(std::function<void(bool, int)> callback);
  // No busy test: any number may run at once.
  void CheckPing(std::string ip, std::function<void(bool, int)> callback);

 private:
  Routine PingRoutine(std::string address, bool realTime, std::function<void(bool, int)> callback);
};

}  // namespace wobble
