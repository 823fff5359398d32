/*
 * Connects joint components to the physics world and to the scene's JSON data. Enabling a joint
 * hands it to World, and disabling or destroying it takes it out again; in between, rec_ leads to
 * the constraint and bodies that AnchorSeparation measures. The rest reads drives from JSON and
 * registers both concrete joint types with one shared list of base fields.
 */
#include "platform/physics/joints.hpp"

#include <cmath>
#include <string>

#include "platform/physics/rigid_body.hpp"
#include "platform/physics/world.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

using physics_detail::World;

// rec_ and active_ are left at their defaults, so the copy starts outside the world instead of
// sharing the original's record. A field added to Joint must be added here too, or copies fall
// back to its default.
Joint::Joint(const Joint& other)
    : Component(other),
      connectedBody(other.connectedBody),
      anchor(other.anchor),
      connectedAnchor(other.connectedAnchor),
      autoConfigureConnectedAnchor(other.autoConfigureConnectedAnchor),
      enableCollision(other.enableCollision),
      breakForce(other.breakForce),
      breakTorque(other.breakTorque),
      projectionMode(other.projectionMode),
      projectionDistance(other.projectionDistance) {}

Joint::~Joint() {
  // A joint without a record has nothing to remove, and IfExists lets one that outlives the world
  // skip the call.
  if (rec_)
    if (World* w = World::IfExists()) w->RemoveJoint(*this);
}

void Joint::OnEnable() {
  World::Get().AddJoint(*this);
}

void Joint::OnDisable() {
  World::Get().RemoveJoint(*this);
}

float Joint::AnchorSeparation() const {
  if (!rec_ || !rec_->constraint || !rec_->a) return 0;
  // Without a connected body frameB0 is already a world frame, so it is used as it stands. Only
  // origins are compared: anchors at (0, 1, 0) and (0, 1.5, 0) give 0.5 however the frames are
  // turned.
  const btTransform onA = rec_->a->rb->getWorldTransform() * rec_->frameA0;
  const btTransform onB = rec_->b ? rec_->b->rb->getWorldTransform() * rec_->frameB0 : rec_->frameB0;
  return (onA.getOrigin() - onB.getOrigin()).length();
}

// A drive is written {"positionSpring": 500, "positionDamper": 0, "maximumForce": 1e30}; each key may be
// left out, and "maximumForce": "Infinity" (the default) means no cap.
template <>
struct FieldCodec<JointDrive> {
  static bool Read(JointDrive& d, const nlohmann::json& j, FieldReadContext&, std::string& err) {
    if (!j.is_object()) {
      err = "expected a drive object";
      return false;
    }
    // Filled apart from d, so a failed read leaves d untouched. Keys left out take the struct's
    // defaults, not the values d had.
    JointDrive out;
    for (auto it = j.begin(); it != j.end(); ++it) {
      float* target = it.key() == "positionSpring"   ? &out.positionSpring
                      : it.key() == "positionDamper" ? &out.positionDamper
                      : it.key() == "maximumForce"   ? &out.maximumForce
                                                     : nullptr;
      if (!target) {
        err = "unknown drive key \"" + it.key() + "\"";
        return false;
      }
      // JSON has no literal for infinity, hence the string, which is accepted for maximumForce
      // only.
      if (it->is_number()) {
        *target = it->get<float>();
      } else if (target == &out.maximumForce && it->is_string() && it->get<std::string>() == "Infinity") {
        *target = std::numeric_limits<float>::infinity();
      } else {
        err = "drive key \"" + it.key() + "\" expects a number";
        return false;
      }
    }
    d = out;
    return true;
  }
  static constexpr bool kHasRefs = false;
  static void Remap(JointDrive&, const ObjectRemap&) {}
};

// The member's spelling becomes the field's name, so renaming a member renames the field.
#define WOBBLE_BASE_FIELD(TYPE, NAME) \
  ::wobble::MakeField<WobbleRegisteredType, TYPE>(#NAME, &WobbleRegisteredType::NAME)
#define WOBBLE_JOINT_FIELDS                                                                            \
  WOBBLE_BASE_FIELD(Ref<RigidBody>, connectedBody), WOBBLE_BASE_FIELD(Vec3, anchor),                   \
      WOBBLE_BASE_FIELD(Vec3, connectedAnchor), WOBBLE_BASE_FIELD(bool, autoConfigureConnectedAnchor), \
      WOBBLE_BASE_FIELD(bool, enableCollision), WOBBLE_BASE_FIELD(float, breakForce),                  \
      WOBBLE_BASE_FIELD(float, breakTorque), WOBBLE_BASE_FIELD(JointProjectionMode, projectionMode),   \
      WOBBLE_BASE_FIELD(float, projectionDistance)

WOBBLE_REGISTER_COMPONENT(ConfigurableJoint, WOBBLE_JOINT_FIELDS, WOBBLE_FIELD(axis),
                          WOBBLE_FIELD(secondaryAxis), WOBBLE_FIELD(configuredInWorldSpace),
                          WOBBLE_FIELD(xMotion), WOBBLE_FIELD(yMotion), WOBBLE_FIELD(zMotion),
                          WOBBLE_FIELD(angularXMotion), WOBBLE_FIELD(angularYMotion),
                          WOBBLE_FIELD(angularZMotion), WOBBLE_FIELD(linearLimit),
                          WOBBLE_FIELD(lowAngularXLimit), WOBBLE_FIELD(highAngularXLimit),
                          WOBBLE_FIELD(angularYLimit), WOBBLE_FIELD(angularZLimit),
                          WOBBLE_FIELD(angularXDrive), WOBBLE_FIELD(angularYZDrive),
                          WOBBLE_FIELD(targetRotation));
WOBBLE_REGISTER_COMPONENT(FixedJoint, WOBBLE_JOINT_FIELDS);

}  // namespace wobble
