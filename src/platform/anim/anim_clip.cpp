/*
 * Evaluates animation tracks, builds clips and keeps the named controllers. A track's curve
 * function wins over its key frames. The controller registry is shared by the whole process, and a
 * mutex guards both registering and finding.
 */
#include "platform/anim/anim_clip.hpp"

#include <algorithm>
#include <mutex>

#include "platform/runtime/logger.hpp"

namespace wobble {

Vec3 AnimTrack::Sample(float time) const {
  if (curve) return curve(time);
  if (keys.empty())
    return property == AnimProperty::Scale && blend == AnimBlend::Absolute ? Vec3(1) : Vec3(0);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Finds the first key strictly later than time. The two checks above ensure that it exists and
  // has a key before it. With linear keys 0 at 0 s and 90 at 2 s, time 0.5 gives f = 0.25 and a
  // value of 22.5.
  auto next =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimKey& k) { return t < k.time; });
  const AnimKey& b = *next;
  const AnimKey& a = *(next - 1);
  const float span = b.time - a.time;
  const float f = span > 0 ? (time - a.time) / span : 1.0f;
  // Back and elastic eases overshoot: interpolate without clamping.
  return a.value + (b.value - a.value) * EaseValue(a.ease, f);
}

AnimTrack& AnimClip::AddTrack(std::string path, AnimProperty property, AnimBlend blend) {
  AnimTrack t;
  t.path = std::move(path);
  t.property = property;
  t.blend = blend;
  tracks.push_back(std::move(t));
  // The reference points into the tracks vector, and adding another track may move its elements,
  // so finish with one track before adding the next.
  return tracks.back();
}

AnimTrack& AnimClip::AddFloat(std::string floatName) {
  AnimTrack& t = AddTrack("", AnimProperty::Float);
  t.floatName = std::move(floatName);
  return t;
}

AnimTrack& AnimClip::AddCurve(std::string path, AnimProperty property, AnimBlend blend,
                              std::function<Vec3(float)> curve) {
  AnimTrack& t = AddTrack(std::move(path), property, blend);
  t.curve = std::move(curve);
  return t;
}

const AnimClip* AnimLayer::Find(std::string_view state) const {
  for (const ClipRef& c : states)
    if (c && c->name == state) return c.get();
  return nullptr;
}

namespace AnimatorControllers {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, ControllerRef, std::less<>> controllers;
};

Registry& R() {
  static Registry r;
  return r;
}

}  // namespace

void Register(ControllerRef controller) {
  if (!controller || controller->name.empty()) return;
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  // A second controller of the same name replaces the first, while holders of the old one keep it
  // alive through their own shared pointer.
  r.controllers[controller->name] = std::move(controller);
}

ControllerRef Find(std::string_view name) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  auto it = r.controllers.find(name);
  if (it != r.controllers.end()) return it->second;
  Logger::Info("animator: no controller named \"" + std::string(name) + "\"");
  return nullptr;
}

}  // namespace AnimatorControllers
}  // namespace wobble
