#include "platform/scene/component.hpp"

#include "platform/runtime/scheduler.hpp"
#include "platform/scene/engine.hpp"

namespace wobble {

Transform& Component::transform() const {
  return owner_->transform();
}
const std::string& Component::tag() const {
  return owner_->tag();
}
bool Component::CompareTag(std::string_view t) const {
  return owner_ && owner_->CompareTag(t);
}
void Component::SetEnabled(bool enabled) {
  Engine::SetEnabled(*this, enabled);
}
bool Component::isActiveAndEnabled() const {
  return live_;
}

}  // namespace wobble
