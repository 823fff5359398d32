#pragma once
// Plays the states of a controller over the object's children. Every frame, after the tweens and before
// the late updates, each enabled animator advances by the frame time (or the unscaled time for
// controllers that ask) x speed and writes its pose. A disabled animator writes nothing and keeps its
// states where they were, so others may move the same properties meanwhile.
//
//   Play("SceneTransition", 0, 0)  state on layer 0 from normalised time 0 (the start);
//   Play("Dance3")                 layer 0, continuing if it already plays that state, else from its start;
//   SetInteger("DanceNumber", 5)   the selector of the layer that listens to it fades to its state.
//
// Parts moved with RelativeToRest tracks (the dances) keep the pose they had when the animator first
// moved them as their rest pose; Rebind puts them back at it and forgets it (after the rig changed).
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/anim/anim_clip.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

struct AnimStateInfo {
  std::string name;          // "" when the layer plays nothing
  float normalizedTime = 0;  // time / length; past 1 for loops (the whole part counts the loops)
  float length = 0;
  bool loop = false;
  bool fading = false;  // still fading in from the previous state
};

class Animator : public Component {
 public:
  static constexpr float kContinue = -std::numeric_limits<float>::infinity();

  Animator() = default;
  Animator(const Animator& other);  // settings and parameters; bindings are the copy's own

  // Fields. controllerName picks a registered controller when the animator wakes without one.
  ControllerRef controller;
  std::string controllerName;
  float speed = 1;

  void SetController(ControllerRef c);

  // A state by name on a layer (-1: the first layer that has it), from a normalised time (kContinue: go
  // on if it is already playing, else start). Cuts without a fade. An unknown state: one log line.
  void Play(std::string_view state, int layer = -1, float normalizedTime = kContinue);
  // Like Play but fading from the current pose over fadeSeconds (< 0: the layer's fade).
  void CrossFade(std::string_view state, float fadeSeconds = -1, int layer = -1, float normalizedTime = 0);

  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;  // 0 for an unknown name
  bool HasParameter(std::string_view name) const;

  AnimStateInfo GetCurrentStateInfo(int layer = 0) const;
  bool HasState(std::string_view state, int layer = -1) const;
  int layerCount() const;

  // Float tracks named name write through setter.
  void BindFloat(std::string name, std::function<void(float)> setter);

  // Advances by dt seconds and writes the pose (the frame does this; tests may call it, 0 to just write).
  void Advance(float dt);
  void Rebind();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Playing {
    const AnimClip* clip = nullptr;
    float time = 0;
  };
  struct LayerState {
    Playing current, previous;
    float fade = 0, fadeLength = 0;  // previous fades out over fadeLength
    int selectorValue = 0;
    bool selectorArmed = true;  // the selector acts at the next advance
  };
  // One animated property; a transform's rest pose is read when it is first bound.
  struct Binding {
    Ref<Transform> transform;
    std::string floatName;
    AnimProperty property = AnimProperty::Rotation;
    bool missing = false;
    Vec3 restPosition{0};
    Quat restRotation = Math::Identity();
    Vec3 restScale{1};
  };
  struct Value {
    int binding;
    Vec3 v;
    Quat q;
  };

  void EnsureLayers();
  void StartState(int layer, const AnimClip* clip, float normalizedTime, float fade);
  void RunSelectors();
  int Resolve(const AnimTrack& track);
  Transform* FindPath(std::string_view path) const;
  void Sample(const Playing& p, std::vector<Value>& out);
  static void Blend(std::vector<Value>& from, const std::vector<Value>& to, float w);
  void Write(const std::vector<Value>& values);

  std::vector<LayerState> layers_;
  std::unordered_map<std::string, int> params_;
  std::unordered_map<std::string, std::function<void(float)>> floats_;
  std::unordered_map<std::string, int> bindingIndex_;
  std::vector<Binding> bindings_;
  std::vector<std::string> loggedMissing_;
};

}  // namespace wobble
