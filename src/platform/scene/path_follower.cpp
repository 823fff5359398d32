/*
 * Moves an object along a line of waypoints and calls listeners at the end. StartMoving resets the
 * distance, Update advances it by speed times frame time, and PlaceAt turns it into a position.
 * Points are read afresh each time, so waypoints may move during a run.
 */
#include "platform/scene/path_follower.hpp"

#include <algorithm>
#include <utility>

#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/transform.hpp"

namespace wobble {

size_t WaypointPath::Count() const {
  return points.empty() ? transform().childCount() : points.size();
}

// An empty reference or an index out of range gives the path's own position.
Vec3 WaypointPath::Point(size_t i) const {
  const Transform* p = nullptr;
  if (points.empty()) {
    if (i < transform().childCount()) p = transform().GetChild(i);
  } else if (i < points.size()) {
    p = points[i].get();
  }
  return p ? p->position() : transform().position();
}

float WaypointPath::Length() const {
  float length = 0;
  for (size_t i = 1; i < Count(); ++i) length += Math::Magnitude(Point(i) - Point(i - 1));
  return length;
}

void PathFollower::StartMoving() {
  travelled_ = 0;
  moving_ = true;
  // With no points or just one, the listeners run before StartMoving returns.
  if (!path || path->Count() == 0) {
    Arrive();
    return;
  }
  PlaceAt(0);
  if (path->Count() == 1) Arrive();
}

void PathFollower::Stop() {
  moving_ = false;
}

void PathFollower::AddLastPointListener(std::function<void()> listener) {
  if (listener) lastPointListeners_.push_back(std::move(listener));
}

void PathFollower::Update() {
  if (!moving_) return;
  if (!path) {
    Arrive();
    return;
  }
  travelled_ += speed * Time::deltaTime();
  if (travelled_ >= path->Length()) {
    travelled_ = path->Length();
    PlaceAt(travelled_);
    Arrive();
    return;
  }
  PlaceAt(travelled_);
}

void PathFollower::PlaceAt(float distance) {
  const size_t n = path->Count();
  Vec3 at = path->Point(0), along{0};
  for (size_t i = 1; i < n; ++i) {
    const Vec3 a = path->Point(i - 1), b = path->Point(i);
    const float segment = Math::Magnitude(b - a);
    along = b - a;
    // With segments of 3 and 4, distance 5 leaves 2 after the first and lands at 2/4 = 0.5 of the
    // second. The last segment takes any remainder, capped at its end; a zero-length one uses b to
    // avoid dividing by zero.
    if (distance <= segment || i == n - 1) {
      at = segment > 0 ? a + along * std::min(distance / segment, 1.0f) : b;
      break;
    }
    distance -= segment;
  }
  transform().SetPosition(at);
  if (faceAlongPath && Math::Magnitude(along) > 0) transform().SetRotation(Math::LookRotation(along));
}

void PathFollower::Arrive() {
  // Cleared before the listeners run, so one that calls StartMoving is not stopped again.
  moving_ = false;
  // A listener may destroy this object or add listeners; it runs on a copy.
  const auto listeners = lastPointListeners_;
  for (const auto& listener : listeners) listener();
}

WOBBLE_REGISTER_COMPONENT(WaypointPath, WOBBLE_FIELD(points))
WOBBLE_REGISTER_COMPONENT(PathFollower, WOBBLE_FIELD(path), WOBBLE_FIELD(speed), WOBBLE_FIELD(faceAlongPath))

}  // namespace wobble
