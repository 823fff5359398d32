/*
 * Advances animation clips on layers and writes the blended pose to transforms and bound float
 * setters. A frame system calls Advance on each enabled animator: armed selectors pick states, the
 * clocks move, every layer is sampled and its fade mixed, the layers are overlaid in order, and
 * one write ends the pass. Tracks reach their targets through cached bindings, which also store
 * the rest pose that relative tracks build on. Layer states run parallel to the controller's
 * layers, so EnsureLayers must come before indexing one by the other.
 */
#include "platform/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/frame_system.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/transform.hpp"

namespace wobble {
namespace {

class AnimatorSystem : public FrameSystem {
 public:
  std::vector<Animator*> live;

  void AfterUpdate(float dt, float unscaledDt) override {
    const auto copy = live;  // an animator's writes may enable or disable others
    for (Animator* a : copy) {
      // Only the pointer is compared, as an animator removed during the loop may no longer exist.
      // One added during the loop waits for the next frame.
      if (std::find(live.begin(), live.end(), a) == live.end()) continue;
      const bool unscaled = a->controller && a->controller->unscaledTime;
      a->Advance((unscaled ? unscaledDt : dt) * a->speed);
    }
  }
  void Reset() override { live.clear(); }
};
AnimatorSystem gSystem;

// Keys a binding by path, property and float name, so position and rotation of one part stay
// separate. Path "Body" with property value 1 gives "Body", a line break, then "1".
std::string BindingKey(const AnimTrack& t) {
  std::string key = t.path;
  key += '\n';
  key += static_cast<char>('0' + static_cast<int>(t.property));
  key += t.floatName;
  return key;
}

// Maps a running time onto the clip. With length 2, time 5 gives 1 when looping and 2 when not;
// time -0.5 gives 1.5 when looping and 0 when not.
float ClipTime(const AnimClip& clip, float time) {
  if (clip.length <= 0) return 0;
  if (clip.loop) {
    const float t = std::fmod(time, clip.length);
    return t < 0 ? t + clip.length : t;
  }
  return std::clamp(time, 0.0f, clip.length);
}

// Searches depth first below root, so a match deep under the first child wins over a second child
// of the same name.
Transform* FindByName(Transform& root, std::string_view name) {
  for (size_t i = 0; i < root.childCount(); ++i) {
    Transform* c = root.GetChild(i);
    if (c->gameObject() && c->gameObject()->name() == name) return c;
    if (Transform* deeper = FindByName(*c, name)) return deeper;
  }
  return nullptr;
}

}  // namespace

// Layer states, bindings and float setters start empty, because those of the original refer to its
// own playback and parts.
Animator::Animator(const Animator& other)
    : Component(other),
      controller(other.controller),
      controllerName(other.controllerName),
      speed(other.speed),
      params_(other.params_) {}

void Animator::SetController(ControllerRef c) {
  // The old rest pose goes back first, so relative tracks of the next controller do not build on a
  // moved part.
  Rebind();
  controller = std::move(c);
  // The states hold raw clip pointers found through the old controller, so they are dropped; fresh
  // ones begin with armed selectors.
  layers_.clear();
  // try_emplace keeps a value that is already there, so a SetInteger made before the controller
  // arrived beats the controller's starting value.
  if (controller)
    for (const auto& [name, value] : controller->intParameters) params_.try_emplace(name, value);
  EnsureLayers();
}

void Animator::EnsureLayers() {
  const size_t n = controller ? controller->layers.size() : 0;
  if (layers_.size() != n) layers_.resize(n);
}

void Animator::Awake() {
  if (!controller && !controllerName.empty()) {
    if (ControllerRef c = AnimatorControllers::Find(controllerName)) SetController(std::move(c));
  } else if (controller) {
    for (const auto& [name, value] : controller->intParameters) params_.try_emplace(name, value);
  }
}

void Animator::OnEnable() {
  if (std::find(gSystem.live.begin(), gSystem.live.end(), this) == gSystem.live.end())
    gSystem.live.push_back(this);
  FrameSystems::Add(&gSystem, 400);  // after the tweens (300), before the late updates
  EnsureLayers();
  if (!controller) return;
  for (size_t i = 0; i < layers_.size(); ++i) {
    const AnimLayer& def = controller->layers[i];
    if (def.defaultState.empty()) continue;
    if (def.playDefaultOnEnable || !layers_[i].current.clip) {
      if (const AnimClip* c = def.Find(def.defaultState)) StartState(static_cast<int>(i), c, 0, 0);
    }
  }
}

void Animator::OnDisable() {
  std::erase(gSystem.live, this);
}

void Animator::OnDestroy() {
  std::erase(gSystem.live, this);
}

// Needs a valid layer index and a non-null clip. normalizedTime counts in clip lengths: 0.5 of a 4
// second clip starts at 2 seconds. The infinite kContinue starts at 0.
void Animator::StartState(int layer, const AnimClip* clip, float normalizedTime, float fade) {
  LayerState& l = layers_[layer];
  if (fade > 0 && l.current.clip) {
    // Only one outgoing state is kept: a second fade started midway drops the older state and
    // fades from the newer one.
    l.previous = l.current;
    l.fade = 0;
    l.fadeLength = fade;
  } else {
    l.previous = {};
    l.fade = l.fadeLength = 0;
  }
  l.current.clip = clip;
  l.current.time = std::isfinite(normalizedTime) ? normalizedTime * clip->length : 0;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  EnsureLayers();
  const std::string who = gameObject() ? gameObject()->name() : std::string("?");
  if (!controller) {
    Logger::Info("animator on " + who + ": Play(\"" + std::string(state) + "\") without a controller");
    return;
  }
  for (int i = 0; i < layerCount(); ++i) {
    if (layer >= 0 && i != layer) continue;
    const AnimClip* clip = controller->layers[i].Find(state);
    if (!clip) continue;
    LayerState& l = layers_[i];
    l.selectorArmed = false;  // an explicit Play wins until the parameter changes
    if (normalizedTime == kContinue && l.current.clip == clip) return;
    StartState(i, clip, normalizedTime == kContinue ? 0 : normalizedTime, 0);
    return;
  }
  Logger::Info("animator on " + who + ": no state \"" + std::string(state) + "\"" +
               (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
}

// Unlike Play, this restarts a state that is already playing. A fade of 0 cuts, as StartState then
// clears the previous state.
void Animator::CrossFade(std::string_view state, float fadeSeconds, int layer, float normalizedTime) {
  EnsureLayers();
  if (!controller) return;
  for (int i = 0; i < layerCount(); ++i) {
    if (layer >= 0 && i != layer) continue;
    const AnimClip* clip = controller->layers[i].Find(state);
    if (!clip) continue;
    layers_[i].selectorArmed = false;
    StartState(i, clip, normalizedTime, fadeSeconds < 0 ? controller->layers[i].fadeSeconds : fadeSeconds);
    return;
  }
  Logger::Info("animator: no state \"" + std::string(state) + "\" to fade to");
}

// Selectors are armed on a change only: repeating SetInteger("DanceNumber", 5) returns early and
// leaves a state chosen by Play alone. A name set for the first time arms them whatever its value.
void Animator::SetInteger(std::string_view name, int value) {
  auto [it, added] = params_.try_emplace(std::string(name), value);
  if (!added && it->second == value) return;
  it->second = value;
  if (!controller) return;
  EnsureLayers();
  for (size_t i = 0; i < layers_.size(); ++i)
    if (controller->layers[i].selectorParameter == name) layers_[i].selectorArmed = true;
}

int Animator::GetInteger(std::string_view name) const {
  auto it = params_.find(std::string(name));
  return it == params_.end() ? 0 : it->second;
}

bool Animator::HasParameter(std::string_view name) const {
  return params_.count(std::string(name)) > 0;
}

int Animator::layerCount() const {
  return controller ? static_cast<int>(controller->layers.size()) : 0;
}

bool Animator::HasState(std::string_view state, int layer) const {
  if (!controller) return false;
  for (int i = 0; i < layerCount(); ++i)
    if ((layer < 0 || i == layer) && controller->layers[i].Find(state)) return true;
  return false;
}

AnimStateInfo Animator::GetCurrentStateInfo(int layer) const {
  AnimStateInfo info;
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
  const LayerState& l = layers_[layer];
  if (!l.current.clip) return info;
  info.name = l.current.clip->name;
  info.length = l.current.clip->length;
  info.loop = l.current.clip->loop;
  // Time 5 in a loop of length 2 reads 2.5; a clip without length reads 1.
  info.normalizedTime = info.length > 0 ? l.current.time / info.length : 1.0f;
  info.fading = l.previous.clip != nullptr;
  return info;
}

void Animator::BindFloat(std::string name, std::function<void(float)> setter) {
  floats_[std::move(name)] = std::move(setter);
}

// Needs a controller and matching layer states, which Advance provides. Each run uses up the armed
// flag, so one change picks a state once.
void Animator::RunSelectors() {
  for (size_t i = 0; i < layers_.size(); ++i) {
    const AnimLayer& def = controller->layers[i];
    LayerState& l = layers_[i];
    if (def.selectorParameter.empty() || !l.selectorArmed) continue;
    l.selectorArmed = false;
    const int value = GetInteger(def.selectorParameter);
    std::string target = def.defaultState;
    if (auto it = def.selectorStates.find(value); it != def.selectorStates.end()) {
      target = it->second;
    } else {
      const std::string note = def.selectorParameter + "=" + std::to_string(value);
      if (std::find(loggedMissing_.begin(), loggedMissing_.end(), note) == loggedMissing_.end()) {
        loggedMissing_.push_back(note);
        Logger::Info("animator: no state for " + note + "; playing \"" + def.defaultState + "\"");
      }
    }
    const AnimClip* clip = def.Find(target);
    if (!clip || clip == l.current.clip) continue;
    // A one-time state (a hero move) is not cut short by the parameter falling back to the default.
    const bool oneTimeUnderWay =
        l.current.clip && !l.current.clip->loop && l.current.time < l.current.clip->length;
    // The flag is already spent, so the way back to the default is left to Advance, where
    // returnToDefault decides it.
    if (target == def.defaultState && oneTimeUnderWay) continue;
    StartState(static_cast<int>(i), clip, 0, def.fadeSeconds);
  }
}

// The search by bare name comes last and only for a path without a slash, so an exact path is
// preferred and a failed longer path stays unresolved.
Transform* Animator::FindPath(std::string_view path) const {
  Transform& self = transform();
  if (path.empty()) return &self;
  if (Transform* t = self.Find(path)) return t;
  // The animator may sit on the rig's root part itself.
  if (gameObject() && gameObject()->name() == path) return &self;
  if (path.find('/') == std::string_view::npos) return FindByName(self, path);
  return nullptr;
}

// Returns an index, not a pointer, because push_back may move the bindings. A missing part is
// cached as well: it is logged once and not looked for again until Rebind clears the cache.
int Animator::Resolve(const AnimTrack& track) {
  const std::string key = BindingKey(track);
  if (auto it = bindingIndex_.find(key); it != bindingIndex_.end()) {
    Binding& b = bindings_[it->second];
    // A part destroyed and rebuilt under the same path is found again.
    if (track.property != AnimProperty::Float && !b.missing && !b.transform) {
      // Only the key goes. The dead binding keeps its slot, since removing it would shift the
      // indexes held by other keys and by values already sampled.
      bindingIndex_.erase(it);
    } else {
      return it->second;
    }
  }
  Binding b;
  b.property = track.property;
  b.floatName = track.floatName;
  if (track.property != AnimProperty::Float) {
    Transform* t = FindPath(track.path);
    if (t) {
      b.transform = t;
      b.restPosition = t->localPosition();
      b.restRotation = t->localRotation();
      b.restScale = t->localScale();
    } else {
      b.missing = true;
      Logger::Info("animator on " + (gameObject() ? gameObject()->name() : std::string("?")) +
                   ": no part \"" + track.path + "\"");
    }
  }
  bindings_.push_back(std::move(b));
  const int index = static_cast<int>(bindings_.size()) - 1;
  bindingIndex_[key] = index;
  return index;
}

void Animator::Sample(const Playing& p, std::vector<Value>& out) {
  out.clear();
  if (!p.clip) return;
  const float t = ClipTime(*p.clip, p.time);
  for (const AnimTrack& track : p.clip->tracks) {
    const int bi = Resolve(track);
    const Binding& b = bindings_[bi];
    if (b.missing) continue;
    const Vec3 v = track.Sample(t);
    const bool relative = track.blend == AnimBlend::RelativeToRest;
    Value value{bi, v, Math::Identity()};
    switch (track.property) {
      case AnimProperty::Position:
        // The sum starts from the stored rest, not the current position: rest 1 with a track value
        // of 0.5 gives 1.5 on every frame instead of climbing.
        if (relative) value.v = b.restPosition + v;
        break;
      case AnimProperty::Rotation:
        value.q = relative ? b.restRotation * Math::Euler(v) : Math::Euler(v);
        break;
      case AnimProperty::Scale:
        if (relative) value.v = b.restScale * v;
        break;
      case AnimProperty::Float:
        break;
    }
    out.push_back(value);
  }
}

// Merges to into from by binding. What only from has keeps its value, what only to has enters at
// full strength, and shared values move by w: from 2 towards 6 at 0.25 gives 3.
void Animator::Blend(std::vector<Value>& from, const std::vector<Value>& to, float w) {
  for (const Value& t : to) {
    auto it = std::find_if(from.begin(), from.end(), [&](const Value& f) { return f.binding == t.binding; });
    if (it == from.end()) {
      from.push_back(t);
      continue;
    }
    it->v = it->v + (t.v - it->v) * w;
    it->q = Math::Slerp(it->q, t.q, w);
  }
}

void Animator::Write(const std::vector<Value>& values) {
  for (const Value& v : values) {
    Binding& b = bindings_[v.binding];
    if (b.property == AnimProperty::Float) {
      // A float nobody bound (a panel without a canvas group) is simply not driven.
      auto it = floats_.find(b.floatName);
      if (it != floats_.end() && it->second) it->second(v.v.x);
      continue;
    }
    Transform* t = b.transform.get();
    if (!t) continue;
    switch (b.property) {
      case AnimProperty::Position:
        t->SetLocalPosition(v.v);
        break;
      case AnimProperty::Rotation:
        t->SetLocalRotation(v.q);
        break;
      case AnimProperty::Scale:
        t->SetLocalScale(v.v);
        break;
      case AnimProperty::Float:
        break;
    }
  }
}

void Animator::Advance(float dt) {
  if (!controller) return;
  EnsureLayers();
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  RunSelectors();
  for (size_t i = 0; i < layers_.size(); ++i) {
    LayerState& l = layers_[i];
    l.current.time += dt;
    if (l.previous.clip) {
      l.previous.time += dt;
      l.fade += dt;
      if (l.fade >= l.fadeLength) l.previous = {};
    }
    // A one-time state gives way to the default state at its end.
    const AnimLayer& def = controller->layers[i];
    const AnimClip* c = l.current.clip;
    // The finished clip becomes the previous state, held at its end by ClipTime while the default
    // fades in. The name check keeps a one-time default from restarting itself.
    if (c && !c->loop && def.returnToDefault && l.current.time >= c->length && !def.defaultState.empty() &&
        c->name != def.defaultState) {
      if (const AnimClip* d = def.Find(def.defaultState))
        StartState(static_cast<int>(i), d, 0, def.fadeSeconds);
    }
  }

  std::vector<Value> pose, current, previous;
  for (LayerState& l : layers_) {
    Sample(l.current, current);
    if (l.previous.clip && l.fadeLength > 0) {
      Sample(l.previous, previous);
      const float w = std::clamp(l.fade / l.fadeLength, 0.0f, 1.0f);
      // Smoothstep eases both ends of the fade: w = 0.25 gives 0.0625 x 2.5 = 0.156, and w = 0.5
      // gives 0.5.
      Blend(previous, current, w * w * (3 - 2 * w));
      current.swap(previous);
    }
    Blend(pose, current, 1.0f);  // later layers override
  }
  Write(pose);
}

// Without the restore, the next rest pose would contain the last offset: rest 1 moved to 1.5 by a
// 0.5 track would be read as 1.5 and then written as 2.
void Animator::Rebind() {
  for (const Binding& b : bindings_) {
    Transform* t = b.transform.get();
    if (!t) continue;
    switch (b.property) {
      case AnimProperty::Position:
        t->SetLocalPosition(b.restPosition);
        break;
      case AnimProperty::Rotation:
        t->SetLocalRotation(b.restRotation);
        break;
      case AnimProperty::Scale:
        t->SetLocalScale(b.restScale);
        break;
      case AnimProperty::Float:
        break;
    }
  }
  // Both are cleared together, since the map holds positions in the vector; the next Sample
  // rebuilds them.
  bindings_.clear();
  bindingIndex_.clear();
}

WOBBLE_REGISTER_COMPONENT(Animator, WOBBLE_FIELD(controllerName), WOBBLE_FIELD(speed));

}  // namespace wobble
