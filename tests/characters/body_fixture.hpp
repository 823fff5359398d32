#pragma once
// What the body's tests share: a character from its template on a wide static floor, and the drive checks.
#include "game_fixture.hpp"

#include "characters/velk_controller.hpp"

namespace wobble {

class BodyRulesTest : public GameTest {
 protected:
  void SetUp() override;
  static VelkController& Spawn(const char* key, const Vec3& at = Vec3(0));
};

ConfigurableJoint& JointOf(const VelkController& v, int part);
// Both angular drives of the part's joint.
void ExpectDrive(const VelkController& v, int part, const JointDrive& drive);

}  // namespace wobble
