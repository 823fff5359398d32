// "RenderBench": a fixed scene for measuring the renderer. 300 primitives in 6 shared materials, 20
// thirteen-part characters in their own colours, a camera and a light, under a UI of 200 elements. Run it
// with `wobble --scene RenderBench --frames N --stats`.
#include <array>
#include <cmath>
#include <memory>

#include "devtools/demo_scenes.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/ui/ui_builder.hpp"

namespace wobble {
namespace {

// Position, angles and scale are all relative to the parent. The material is kept by pointer, so
// parts given the same MaterialPtr share one material, while every call adds an object and a
// renderer of its own.
SceneObject* Part(Transform* parent, const char* name, MeshKind mesh, const MaterialPtr& material,
                  const Vec3& position, const Vec3& scale, const Vec3& euler = Vec3(0)) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalEulerAngles(euler);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  r->material = material;
  return o;
}

// A stand-in character: hips, body, head, upper and lower arms and legs, feet.
void Character(Transform* parent, const Vec3& position, float heading, const Color& colour) {
  SceneObject* root = SceneObject::Create("Character", parent);
  root->transform().SetLocalPosition(position);
  root->transform().SetLocalEulerAngles({0, heading, 0});
  Transform* t = &root->transform();
  // Both materials are made anew for each character and shared only among its own parts, so twenty
  // characters bring forty materials on top of the six of the primitives. The feet take the body
  // colour at 0.55 of its brightness.
  const auto body = std::make_shared<Material>(colour, "CharacterBody");
  const auto feet = std::make_shared<Material>(Color{colour.r * 0.55f, colour.g * 0.55f, colour.b * 0.55f, 1},
                                               "CharacterFeet");
  Part(t, "Hips", MeshKind::kSphere, body, {0, 0.95f, 0}, {0.62f, 0.45f, 0.5f});
  Part(t, "Body", MeshKind::kBean, body, {0, 1.45f, 0}, {0.78f, 0.5f, 0.66f});
  Part(t, "Head", MeshKind::kSphere, body, {0, 2.12f, 0}, {0.56f, 0.56f, 0.56f});
  // Each pass adds five parts, which with the three above makes thirteen. The sign mirrors both
  // the x offset and the roll: the upper arms sit at x -0.5 and 0.5, rolled by -35 and 35 degrees.
  for (const float side : {-1.0f, 1.0f}) {
    Part(t, "UpperArm", MeshKind::kCapsule, body, {side * 0.5f, 1.62f, 0}, {0.2f, 0.2f, 0.2f},
         {0, 0, side * 35.0f});
    Part(t, "LowerArm", MeshKind::kCapsule, body, {side * 0.68f, 1.3f, 0.05f}, {0.18f, 0.2f, 0.18f},
         {-15, 0, side * 15.0f});
    Part(t, "UpperLeg", MeshKind::kCapsule, body, {side * 0.2f, 0.62f, 0}, {0.24f, 0.2f, 0.24f});
    Part(t, "LowerLeg", MeshKind::kCapsule, body, {side * 0.2f, 0.3f, 0}, {0.21f, 0.16f, 0.21f});
    Part(t, "Foot", MeshKind::kBox, feet, {side * 0.2f, 0.07f, 0.08f}, {0.22f, 0.14f, 0.36f});
  }
}

}  // namespace

// Builds the 3D part of the bench in the current scene: camera, light, primitives under one parent
// and the crowd under another. The primitive count is held at 300 by a single running counter that
// the arrangements share, so figures from different runs stay comparable only while that total and
// the crowd's size are left alone.
void BuildBenchWorld() {
  SceneObject* cameraObject = SceneObject::Create("Main Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->transform().SetPosition({0, 11, -21});
  cameraObject->transform().LookAt({0, 1, 8});
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->farClipPlane = 300;

  SceneObject* lightObject = SceneObject::Create("Directional Light");
  lightObject->transform().SetEulerAngles({42, 58, 0});
  lightObject->AddComponent<Light>();

  // Entry 0 is used by the ground alone. The other arrangements pick with 1 + k % 5, which gives 1
  // to 5, so a change in the array's length has to be followed in each of those expressions.
  const std::array<MaterialPtr, 6> materials = {
      std::make_shared<Material>(Color{0.46f, 0.82f, 0.36f, 1}, "Grass"),
      std::make_shared<Material>(Color{1.0f, 0.8f, 0.2f, 1}, "Sun"),
      std::make_shared<Material>(Color{1.0f, 0.45f, 0.62f, 1}, "Candy"),
      std::make_shared<Material>(Color{0.3f, 0.62f, 1.0f, 1}, "Pool"),
      std::make_shared<Material>(Color{1.0f, 0.55f, 0.2f, 1}, "Tangerine"),
      std::make_shared<Material>(Color{0.72f, 0.5f, 1.0f, 1}, "Grape")};

  SceneObject* world = SceneObject::Create("Primitives");
  Transform* w = &world->transform();
  Part(w, "Ground", MeshKind::kPlane, materials[0], {0, 0, 10}, {7, 1, 7});
  // 299 more in a few arrangements: a hexagon floor, pillars, a ring of shapes and scattered toys.
  Rng rng(7);
  // Starts at 1 because the ground is already made. The hexagons add 8 * 12 = 96 to reach 97, the
  // pillars 36 to reach 133, and the toys fill the remaining 167.
  int made = 1;
  for (int row = 0; row < 8 && made < 300; ++row) {
    for (int col = 0; col < 12 && made < 300; ++col, ++made) {
      // Columns are 1.0 apart and centred on x = 0, from -5.5 to 5.5. Odd rows shift by half a
      // column, and the row step of 0.87 is about half the square root of 3, the spacing at which
      // hexagon rows interlock.
      const float x = (static_cast<float>(col) - 5.5f) * 1.0f + (row % 2 ? 0.5f : 0.0f);
      const float z = 14.0f + static_cast<float>(row) * 0.87f;
      // The column sets the height in steps, 0.1, 0.15 and 0.2, so neighbours in a row don't lie
      // flush.
      Part(w, "Hex", MeshKind::kHexPrism, materials[1 + (row + col) % 5], {x, 0.1f + 0.05f * (col % 3), z},
           {0.96f, 0.2f, 0.96f});
    }
  }
  const std::array<MeshKind, 5> toys = {MeshKind::kBox, MeshKind::kSphere, MeshKind::kCylinder,
                                        MeshKind::kCapsule, MeshKind::kHexPrism};
  for (int i = 0; i < 36 && made < 300; ++i, ++made) {
    // Steps of 10 degrees around (0, 10), the ground's centre. The yaw of -a below turns each
    // pillar with its place on the ring, so its local x axis points outward.
    const float a = static_cast<float>(i) / 36.0f * 2 * Math::kPi;
    const float r = 16;
    const float height = 1.5f + 1.5f * (i % 4);
    Part(w, "Pillar", i % 2 ? MeshKind::kCylinder : MeshKind::kBox, materials[1 + i % 5],
         {std::cos(a) * r, height * 0.5f * (i % 2 ? 0.5f : 1.0f), 10 + std::sin(a) * r},
         {1.2f, height * (i % 2 ? 0.5f : 1.0f), 1.2f}, {0, -a * Math::kRad2Deg, 0});
  }
  // Tops the total up to exactly 300: a larger or smaller floor or ring changes the number of
  // toys, not the total. Toys are not checked against each other or the pillars, so they may
  // overlap.
  while (made < 300) {
    const MeshKind mesh = toys[rng.Range(0, static_cast<int>(toys.size()))];
    const float s = rng.Range(0.4f, 1.1f);
    const Vec3 p(rng.Range(-13.0f, 13.0f), 0, rng.Range(-2.0f, 24.0f));
    // Capsules and cylinders are lifted by their whole scale, the other shapes by half of it: at s
    // = 0.8 a box has its centre at 0.4 and a capsule at 0.8.
    const float lift = mesh == MeshKind::kCapsule || mesh == MeshKind::kCylinder ? s : s * 0.5f;
    Part(w, "Toy", mesh, materials[1 + made % 5], {p.x, lift, p.z}, Vec3(s), {0, rng.Range(0.0f, 360.0f), 0});
    ++made;
  }

  // One colour per character; the loop below indexes it with i up to 19, so its length and that
  // bound belong together.
  const std::array<Color, 20> colours = {
      {{1.0f, 0.3f, 0.35f, 1},  {0.25f, 0.6f, 1.0f, 1},  {1.0f, 0.84f, 0.2f, 1},  {0.4f, 0.85f, 0.4f, 1},
       {0.95f, 0.5f, 0.95f, 1}, {1.0f, 0.6f, 0.25f, 1},  {0.3f, 0.9f, 0.85f, 1},  {0.65f, 0.45f, 1.0f, 1},
       {1.0f, 0.95f, 0.9f, 1},  {0.95f, 0.4f, 0.6f, 1},  {0.5f, 0.75f, 1.0f, 1},  {0.85f, 1.0f, 0.35f, 1},
       {1.0f, 0.45f, 0.2f, 1},  {0.45f, 0.5f, 0.95f, 1}, {0.3f, 0.8f, 0.6f, 1},   {1.0f, 0.7f, 0.75f, 1},
       {0.9f, 0.75f, 0.3f, 1},  {0.6f, 0.9f, 1.0f, 1},   {0.8f, 0.35f, 0.85f, 1}, {0.55f, 0.85f, 0.25f, 1}}};
  SceneObject* crowd = SceneObject::Create("Characters");
  for (int i = 0; i < 20; ++i) {
    // Two rows of ten, 2 apart: the front one runs from x -9 to 9, the back one is shifted by 1 to
    // stand in the gaps. Headings fan from 156 to 204 degrees, around the direction back towards
    // the camera.
    const float x = (static_cast<float>(i % 10) - 4.5f) * 2.0f + (i >= 10 ? 1.0f : 0.0f);
    const float z = i < 10 ? 4.0f : 7.0f;
    Character(&crowd->transform(), {x, 0, z}, 180.0f + (static_cast<float>(i % 5) - 2.0f) * 12.0f,
              colours[i]);
  }
}

namespace {

void Build(Scene&) {
  BuildBenchWorld();
  ui::BuildUiBenchScreen(200);
}

// The initialiser runs during static initialisation, which is what makes the scene known by name;
// nothing reads the flag itself.
[[maybe_unused]] const bool kRegistered = [] {
  SceneManager::Register("RenderBench", 50, Build);
  return true;
}();

}  // namespace
}  // namespace wobble
