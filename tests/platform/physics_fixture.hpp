#pragma once
// The physics tests' shared fixture: a world stepped at the fixed step, boxes, a ground, and a component
// counting the notices it hears.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/layers.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/joints.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/template_document.hpp"

namespace wobble::physics_test {

constexpr float kStep = 0.02f;

// Counts the notices an object hears, and keeps the last collision of each kind.
class ContactLog : public Component {
 public:
  int enters = 0, stays = 0, exits = 0;
  int triggerEnters = 0, triggerStays = 0, triggerExits = 0;
  std::vector<std::string> order;
  Collision firstEnter, lastExit;
  Ref<Collider> lastTrigger;
  void OnCollisionEnter(const Collision& c) override {
    if (enters++ == 0) firstEnter = c;
    order.push_back("enter");
  }
  void OnCollisionStay(const Collision&) override {
    ++stays;
    order.push_back("stay");
  }
  void OnCollisionExit(const Collision& c) override {
    ++exits;
    lastExit = c;
    order.push_back("exit");
  }
  void OnTriggerEnter(Collider& c) override {
    ++triggerEnters;
    lastTrigger = &c;
    order.push_back("tenter");
  }
  void OnTriggerStay(Collider&) override {
    ++triggerStays;
    order.push_back("tstay");
  }
  void OnTriggerExit(Collider&) override {
    ++triggerExits;
    order.push_back("texit");
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    Logger::ClearCapture();
  }
  void TearDown() override {
    Physics::ResetLayerCollisionMatrix();
    Logger::SetEcho(true);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) app.Step(kStep);
  }
  // A box; mass 0 makes it static.
  SceneObject* Box(const char* name, Vec3 position, Vec3 size, float mass, int layer = 0) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(layer);
    o->transform().SetPosition(position);
    o->AddComponent<BoxCollider>()->size = size;
    if (mass > 0) o->AddComponent<RigidBody>()->mass = mass;
    return o;
  }
  SceneObject* Ground(int layer = Layers::kGround) {
    return Box("ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), 0, layer);
  }
  App app;
};

}  // namespace wobble::physics_test
