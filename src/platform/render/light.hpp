#pragma once
// The scene's one directional light: it shines along its transform's forward and sets the ambient colour
// that lights what faces away from it. With several enabled, the first one enabled is used.
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class Light : public Component {
 public:
  Color color{1.0f, 0.96f, 0.88f, 1};
  float intensity = 0.8f;
  Color ambientColor{0.45f, 0.48f, 0.58f, 1};
  bool shadows = true;
  float shadowStrength = 0.75f;  // 1 leaves only the ambient light in shadow

  static Light* main();
  Vec3 direction() const { return transform().forward(); }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace wobble
