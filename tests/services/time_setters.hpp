#pragma once
// Frames in which the game time scale is set back to 1 from inside each frame, the ways the game's own code
// does it: a main-thread continuation (an ad event), an update and a late update (a resume, a round's
// count-in). Returns the game time those frames let through.
#include "platform/runtime/app.hpp"
#include "platform/runtime/tasks.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {

struct TimeScaleSetter : Component {
  void Update() override { Time::SetTimeScale(1); }
  void LateUpdate() override { Time::SetTimeScale(1); }
};

inline double FramesSettingTimeBack(App& app, int frames) {
  SceneObject* o = SceneObject::Create("TimeScaleSetter");
  o->AddComponent<TimeScaleSetter>();
  const double before = Time::timeAsDouble();
  for (int i = 0; i < frames; ++i) {
    MainThread::Post([] { Time::SetTimeScale(1); });
    app.Step(1 / 60.0f);
  }
  DestroyImmediate(o);
  return Time::timeAsDouble() - before;
}

}  // namespace wobble
