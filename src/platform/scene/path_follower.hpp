#pragma once
// Waypoint paths and the objects that travel them: a path is a list of points in the world, a follower
// moves its object from the first point to the last at a steady speed, turned along the way it goes, and
// tells its listeners once when it arrives.
#include <functional>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class WaypointPath : public Component {
 public:
  // The authored points in order; when none are given the path's children are its points.
  std::vector<Ref<Transform>> points;

  size_t Count() const;
  // World position of point i (the path's own position for a missing point).
  Vec3 Point(size_t i) const;
  // Length of the whole path, point to point.
  float Length() const;
};

class PathFollower : public Component {
 public:
  Ref<WaypointPath> path;
  float speed = 5;  // units per second
  // Turn the object to face along the segment it travels.
  bool faceAlongPath = false;

  // Places the object on the first point and sets off. A path of no points makes it arrive at once.
  void StartMoving();
  // Stops where it is; the listeners are kept, and StartMoving sets off from the first point again.
  void Stop();
  bool moving() const { return moving_; }
  // How far along the path the object is, in units.
  float travelled() const { return travelled_; }
  // Called once at each arrival at the last point.
  void AddLastPointListener(std::function<void()> listener);

  void Update() override;

 private:
  void PlaceAt(float distance);
  void Arrive();

  bool moving_ = false;
  float travelled_ = 0;
  std::vector<std::function<void()>> lastPointListeners_;
};

}  // namespace wobble
