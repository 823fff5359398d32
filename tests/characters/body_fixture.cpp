/*
 * Prepares body tests on a wide flat ground and gives them spawned bodies, access to the joint of
 * a part, and a check that both angular drives of that joint match.
 */
#include "characters/body_fixture.hpp"

#include "core/layers.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/joints.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {

void BodyRulesTest::SetUp() {
  GameTest::SetUp();
  SceneObject* ground = SceneObject::Create("Ground");
  ground->SetLayer(Layers::kGround);
  ground->transform().SetPosition(Vec3(0, -0.5f, 0));
  // One unit thick and centred at -0.5, so the top surface is at height 0.
  ground->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
}

VelkController& BodyRulesTest::Spawn(const char* key, const Vec3& at) {
  return *FromTemplate(key, at).GetComponent<VelkController>();
}

ConfigurableJoint& JointOf(const VelkController& v, int part) {
  return *v.Velk_Parts[part]->GetComponent<ConfigurableJoint>();
}

void ExpectDrive(const VelkController& v, int part, const JointDrive& drive) {
  EXPECT_EQ(JointOf(v, part).angularXDrive, drive) << kBodyPartNames[part];
  EXPECT_EQ(JointOf(v, part).angularYZDrive, drive) << kBodyPartNames[part];
}

}  // namespace wobble
