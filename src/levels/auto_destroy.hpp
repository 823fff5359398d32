#pragma once
// Clean-up of spent objects: effects and thrown things remove themselves.
#include "platform/scene/component.hpp"

namespace wobble {

// Destroys its own object 2 s after it is enabled.
class AutoDestroy : public Component {
 public:
  void OnEnable() override;
};

}  // namespace wobble
