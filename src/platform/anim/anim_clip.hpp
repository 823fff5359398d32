#pragma once
// What an Animator plays: clips of tracks over child transforms and named float properties, grouped into
// layers of named states in a controller.
//
// A track targets the transform at a path below the animator's object ("" is the object itself; "A/B" a
// path of names; a single name not found as a direct child is searched for anywhere below, so a rig's
// part names work whatever its nesting) or a float property bound by name on the animator
// (Animator::BindFloat, e.g. a canvas group's alpha; floats nobody bound are skipped). Its value comes from
// key frames (each key's ease shapes the way to the next) or from a curve function of time (procedural
// motion).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/tween/tween.hpp"

namespace wobble {

enum class AnimProperty : uint8_t {
  Position,  // local position
  Rotation,  // local rotation, as Euler angles in degrees
  Scale,     // local scale
  Float,     // a bound float (value.x)
};

enum class AnimBlend : uint8_t {
  Absolute,        // the value is written as it is
  RelativeToRest,  // position added to, rotation applied after, scale multiplied with the rest pose
};

struct AnimKey {
  float time = 0;
  Vec3 value{0};
  Ease ease = Ease::Linear;  // from this key to the next
};

struct AnimTrack {
  std::string path;
  AnimProperty property = AnimProperty::Rotation;
  std::string floatName;  // Float tracks
  AnimBlend blend = AnimBlend::Absolute;
  std::vector<AnimKey> keys;           // sorted by time
  std::function<Vec3(float t)> curve;  // used instead of keys when set
  Vec3 Sample(float time) const;
};

struct AnimClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = false;
  std::vector<AnimTrack> tracks;

  // Builders; each returns the new track for more keys.
  AnimTrack& AddTrack(std::string path, AnimProperty property, AnimBlend blend = AnimBlend::Absolute);
  AnimTrack& AddFloat(std::string floatName);
  AnimTrack& AddCurve(std::string path, AnimProperty property, AnimBlend blend,
                      std::function<Vec3(float)> curve);
};

using ClipRef = std::shared_ptr<const AnimClip>;

// A layer plays one state at a time, fading between states. A selector makes an int parameter pick the
// state: when the parameter changes, the layer fades to the state its value maps to, or to the default
// state for a value with no state (one log line per such value). A state that does not loop holds its last
// frame at its end, or gives way to the default state when the layer says so.
struct AnimLayer {
  std::string name;
  std::vector<ClipRef> states;       // a state's name is its clip's name
  std::string defaultState;          // "" for none
  bool playDefaultOnEnable = false;  // restart the default state whenever the animator is enabled
  bool returnToDefault = false;      // one-time states fade back to the default at their end
  std::string selectorParameter;     // "" for none
  std::map<int, std::string> selectorStates;
  float fadeSeconds = 0.2f;  // selector changes and CrossFade without a time

  const AnimClip* Find(std::string_view state) const;
};

struct AnimatorController {
  std::string name;
  std::vector<AnimLayer> layers;
  std::map<std::string, int, std::less<>> intParameters;  // with their start values
  bool unscaledTime = false;                              // plays through pauses (UI overlays)
};

using ControllerRef = std::shared_ptr<const AnimatorController>;

// Controllers by name, for templates (Animator's controllerName). The game registers its own at start-up
// (the dances, the UI's pop-ins and transitions), before any template asks for them.
namespace AnimatorControllers {
void Register(ControllerRef controller);
ControllerRef Find(std::string_view name);
}  // namespace AnimatorControllers

}  // namespace wobble
