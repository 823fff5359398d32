#pragma once
// Plays the tutorial's five steps with the player's own axes, as a person holding the stick would: to the
// marker, a swipe of the camera, a run and a jump over the gap, the dummy grabbed from its inner side and
// let go so it flies off, and along the narrow bridge to the finish. One call a frame.
#include "platform/math/math.hpp"

namespace wobble {

class TutorialLevel;

class TutorialDriver {
 public:
  // skill 0..1: how quickly the stick follows where the player wants to go (a low skill corrects late).
  explicit TutorialDriver(float skill = 0.5f) : skill_(skill) {}
  // Sets the axes for this frame; false once the tutorial's finish screen is up.
  bool Drive(TutorialLevel& tutorial);
  // Lets go of every axis it pushed.
  static void Release();
  // Pushes the stick toward a point, in the camera's frame as the body reads it, with Jump and Grab.
  static void Steer(const TutorialLevel& tutorial, const Vec3& goal, float jump = 0, float grab = 0);

 private:
  float skill_;
  int swipeFrames_ = 0;
  int frame_ = 0;
};

}  // namespace wobble
