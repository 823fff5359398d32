#pragma once
// What the falling-object rounds share: a thrown copy of a hazard that grows to its size while it flies,
// and the test that tells a throwing routine to stop.
#include <string>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

// A copy of prototype at position and rotation under parent, its scale tweened to `scale` over
// scaleSeconds and its body given impulse (world space). Null when the prototype is missing.
SceneObject* ThrowCopy(const SceneObject* prototype, const Vec3& position, const Quat& rotation,
                       Transform* parent, float scale, float scaleSeconds, const Vec3& impulse);

// The other side of a contact carries the tag.
bool Touches(const Collision& c, const char* tag);

// A throwing routine goes on until the round is won or lost; outside a round nothing ends it.
bool ThrowingGoesOn();

// A level that throws needs at least one spawn point and one hazard; says so in one line when it has not.
bool CanThrow(const std::string& level, const std::vector<Ref<Transform>>& spawnPoints, bool hasHazard);

}  // namespace wobble
