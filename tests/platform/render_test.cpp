// The renderer without a window: camera projections, what a frame gathers and counts, quality knobs applied
// at run time, particles and trails, shared and own materials, template fields and the unit meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_target.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/template_document.hpp"

namespace wobble {
namespace {

// Fixture for frames stepped without a window. The App is a member, so it is built before SetUp
// runs and destroyed after TearDown, and each test starts with a new one. Screen size and log
// capture are reached through static calls, which is why they are reset here rather than left to
// the App.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    Logger::ClearCapture();
    Screen::SetHeadlessSize(1280, 720);
  }
  void TearDown() override {
    Screen::SetHeadlessSize(1280, 720);
    Logger::SetEcho(true);
  }
  // One step is 1/60 s, so the frame counts in the tests below are times: 30 frames are half a
  // second.
  void Frame() { app.Step(1 / 60.f); }

  // The position is set before LookAt, because the direction to the target is taken from where the
  // object stands. The tag defaults to the one Camera::main() looks for first.
  Camera* MakeCamera(const Vec3& position, const Vec3& lookAt, const char* tag = "MainCamera") {
    SceneObject* o = SceneObject::Create("Camera");
    o->SetTag(tag);
    o->transform().SetPosition(position);
    o->transform().LookAt(lookAt);
    return o->AddComponent<Camera>();
  }
  MeshRenderer* MakeRenderer(MeshKind mesh, const Vec3& position, float scale = 1) {
    SceneObject* o = SceneObject::Create("Shape");
    o->transform().SetPosition(position);
    o->transform().SetLocalScale(Vec3(scale));
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    return r;
  }
  // Turned 50 degrees downwards and 30 sideways, so the light falls at a slant rather than
  // straight down.
  Light* MakeLight() {
    SceneObject* o = SceneObject::Create("Light");
    o->transform().SetEulerAngles({50, 30, 0});
    return o->AddComponent<Light>();
  }

  App app;
};

// ---------------------------------------------------------------- camera

struct CameraCase {
  const char* name;
  Vec3 position;
  Vec3 lookAt;
  float fov;
  // Headless screen size in pixels. The 720 by 1280 case has an aspect ratio below 1.
  int width, height;
};

// Projects points to the screen, casts a ray back through the same pixel and unprojects the point
// again, so an error in any one of the three conversions shows as a mismatch with the others. For
// the first case, point (0, 0, 12) lands at (640, 360) with depth 12.
TEST_F(RenderTest, WorldToScreenAndScreenToRayRoundTrip) {
  const CameraCase cases[] = {
      {"ahead", {0, 0, 0}, {0, 0, 10}, 60, 1280, 720},
      {"looking down the course", {3, 12, -20}, {0, 0, 10}, 60, 1280, 720},
      {"sideways and portrait", {-5, 2, 4}, {10, 1, 4}, 45, 720, 1280},
      {"steep and wide", {0, 30, 0}, {1, 0, 2}, 90, 1920, 1080},
  };
  const Vec3 points[] = {{0, 0, 12}, {4, 2, 9}, {-3, -1, 15}, {0.5f, 3, 30}, {7, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen::SetHeadlessSize(c.width, c.height);
    Camera* camera = MakeCamera(c.position, c.lookAt);
    camera->fieldOfView = c.fov;
    const Vec3 forward = camera->transform().forward();
    for (const Vec3& p : points) {
      // Points less than one unit in front are left out too, which keeps the divisions by depth
      // well away from zero.
      if (glm::dot(p - c.position, forward) < 1) continue;  // behind or at the camera
      const Vec3 s = camera->WorldToScreenPoint(p);
      // The z of a screen point is the distance along the view direction in world units, not a 0
      // to 1 depth buffer value. ScreenToWorldPoint below depends on this to get back to the same
      // point.
      EXPECT_NEAR(s.z, glm::dot(p - c.position, forward), 1e-3f);
      const Ray ray = camera->ScreenPointToRay(Vec2(s));
      EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
      // The ray starts on the near plane and not at the camera itself, so its origin lies
      // nearClipPlane ahead along the view direction.
      EXPECT_NEAR(glm::dot(ray.origin - c.position, forward), camera->nearClipPlane, 1e-4f);
      // The ray passes through the point.
      const float along = glm::dot(p - ray.origin, ray.direction);
      EXPECT_GT(along, 0);
      EXPECT_LT(glm::distance(ray.GetPoint(along), p), 2e-3f);
      // And back from the screen point at its depth.
      const Vec3 back = camera->ScreenToWorldPoint(s);
      EXPECT_LT(glm::distance(back, p), 2e-3f);
      // The matrices the GL side draws with put the point at the same place.
      const Vec4 clip = camera->projectionMatrix() * camera->worldToCameraMatrix() * Vec4(p, 1);
      // After the divide by w, clip coordinates run from -1 to 1; halving and adding 0.5 maps them
      // to 0 to 1, then to pixels. A centred point gives 0.5 * 1280 = 640. The margin is a
      // twentieth of a pixel.
      EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(c.width), s.x, 0.05f);
      EXPECT_NEAR((clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(c.height), s.y, 0.05f);
    }
    // Removes this case's camera before the next one is made, so two cameras with the same tag do
    // not exist side by side.
    DestroyImmediate(camera->gameObject());
  }
}

TEST_F(RenderTest, PlusXIsOnTheRightAndUpIsUpOnScreen) {
  Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 10});
  // Straight ahead is the middle of the 1280 by 720 screen set in SetUp.
  const Vec3 centre = camera->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 640, 1e-3f);
  EXPECT_NEAR(centre.y, 360, 1e-3f);
  EXPECT_GT(camera->WorldToScreenPoint({1, 0, 10}).x, 640);
  EXPECT_GT(camera->WorldToScreenPoint({0, 1, 10}).y, 360);
  // Turned to look along +x, the world's -z is on the right.
  camera->transform().LookAt({10, 0, 0});
  EXPECT_GT(camera->WorldToScreenPoint({10, 0, -1}).x, 640);
  // Viewport coordinates run from 0 to 1 whatever the screen size, so a point straight ahead is at
  // one half on both axes.
  const Vec3 vp = camera->WorldToViewportPoint({10, 0, 0});
  EXPECT_NEAR(vp.x, 0.5f, 1e-5f);
  EXPECT_NEAR(vp.y, 0.5f, 1e-5f);
}

TEST_F(RenderTest, MainCameraPrefersTheTaggedEnabledOne) {
  EXPECT_EQ(Camera::main(), nullptr);
  // With no tagged camera present, an untagged one still serves as the main camera.
  Camera* plain = MakeCamera({0, 0, 0}, {0, 0, 1}, "Untagged");
  EXPECT_EQ(Camera::main(), plain);
  Camera* tagged = MakeCamera({0, 0, 0}, {0, 0, 1}, "MainCamera");
  EXPECT_EQ(Camera::main(), tagged);
  // Disabling the component and deactivating its object are separate switches. Either one takes
  // the tagged camera out of the choice, and the untagged one steps in.
  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::main(), plain);
  tagged->SetEnabled(true);
  tagged->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), plain);
  plain->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

// ---------------------------------------------------------------- gathering and counting

TEST_F(RenderTest, HeadlessFrameDrawsNothingButCountsWhatItWouldDraw) {
  // The counts below hold only for a headless run; with a window the frame would be drawn as well.
  ASSERT_EQ(Window::Current(), nullptr);
  MakeCamera({0, 5, -10}, {0, 0, 5});
  MakeLight();
  const auto red = std::make_shared<Material>(Color{1, 0, 0, 1});
  for (int i = 0; i < 5; ++i) MakeRenderer(MeshKind::kBox, {static_cast<float>(i) - 2, 0, 5})->material = red;
  // Other colours of the same mesh ride in the same batch.
  for (int i = 0; i < 3; ++i)
    MakeRenderer(MeshKind::kBox, {0, static_cast<float>(i), 8})->color = {0, 0, 1, 1};
  // The two spheres have the same size and are at a similar distance, so they take the same level
  // of detail and share a batch.
  MakeRenderer(MeshKind::kSphere, {2, 1, 3}, 2);
  MakeRenderer(MeshKind::kSphere, {-2, 1, 4}, 2);
  MeshRenderer* glass = MakeRenderer(MeshKind::kBox, {0, 1, 2});
  glass->color = {1, 1, 1, 0.3f};              // see-through: its own batch, casts nothing
  MakeRenderer(MeshKind::kBox, {0, 0, -300});  // far behind the camera
  MakeRenderer(MeshKind::kBox, {0, 0, 6})->SetEnabled(false);
  MakeRenderer(MeshKind::kBox, {0, 0, 7})->gameObject()->SetActive(false);
  MakeRenderer(MeshKind::kCylinder, {1, 0, 6})->castShadows = false;
  MakeRenderer(MeshKind::kBox, {3, 0, 5})->color = {0, 1, 0, 0};  // fully faded: not drawn at all

  Frame();
  const RenderStats& s = Renderer::LastFrame();
  EXPECT_FALSE(s.drawn);
  // Batches are counted from what was gathered, draw calls from what was issued, so without a
  // window the first can be 4 while the second stays 0.
  EXPECT_EQ(s.drawCallsWorld, 0);
  EXPECT_EQ(s.msaaSamples, 0);
  // Five red and three blue boxes, two spheres, the see-through box, the far box, the cylinder and
  // the faded box: 5 + 3 + 2 + 1 + 1 + 1 + 1 = 14. Being out of view or faded does not take a
  // renderer out of this count.
  EXPECT_EQ(s.renderers, 14);  // enabled ones, the disabled and the inactive left out
  // The 12 instances split into 8 opaque boxes, 2 spheres, 1 cylinder and 1 see-through box, which
  // gives the four batches checked next.
  EXPECT_EQ(s.instances, 12);  // not the one behind the camera nor the faded one
  // Opaque boxes, spheres, the cylinder, and the see-through box.
  EXPECT_EQ(s.batches, 4);
  EXPECT_TRUE(s.shadows);
  EXPECT_EQ(s.shadowMapSize, QualitySettings::shadowMapSize());
  // Everything opaque that casts near the view (the box far behind cannot shade it).
  EXPECT_EQ(s.shadowCasters, 10);
  // The ten casters are the 8 opaque boxes and the 2 spheres, one batch for each mesh. The
  // cylinder has castShadows off and so adds neither a caster nor a batch.
  EXPECT_EQ(s.shadowBatches, 2);
}

struct BatchCase {
  // Describes the second of two renderers and the number of batches the pair should give: 1 when
  // they can be drawn together, 2 when the difference splits them.
  const char* name;
  MeshKind secondMesh;
  float secondScale;
  Color secondColor;
  bool secondTextured;
  int batches;
};

TEST_F(RenderTest, WhatSplitsABatch) {
  // Two by two pixels of four bytes each make the 16 bytes passed in.
  const auto texture = std::make_shared<Texture>(2, 2, std::vector<uint8_t>(16, 200));
  const BatchCase cases[] = {
      {"another colour", MeshKind::kBox, 1, {0, 1, 0, 1}, false, 1},
      {"another mesh", MeshKind::kHexPrism, 1, {1, 1, 1, 1}, false, 2},
      {"a texture", MeshKind::kBox, 1, {1, 1, 1, 1}, true, 2},
      {"see-through", MeshKind::kBox, 1, {1, 1, 1, 0.5f}, false, 2},
      // Round meshes far away and small on screen take the coarse mesh: a batch of their own.
      {"a round mesh near and one far", MeshKind::kSphere, 0.1f, {1, 1, 1, 1}, false, 2},
  };
  MakeCamera({0, 0, -10}, {0, 0, 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first renderer is an opaque, untextured white box, so the second differs from it in the
    // property under test. The round case needs a sphere here instead, scaled to 4 and near the
    // camera, so that level of detail and not the mesh kind makes the split.
    MeshRenderer* first = MakeRenderer(c.secondMesh == MeshKind::kSphere ? MeshKind::kSphere : MeshKind::kBox,
                                       {0, 0, 0}, c.secondMesh == MeshKind::kSphere ? 4.0f : 1.0f);
    // At z = 30 this one is 40 units from the camera at z = -10. With a scale of 0.1 the sphere of
    // the last case is tiny on screen.
    MeshRenderer* second = MakeRenderer(c.secondMesh, {0.5f, 0, 30}, c.secondScale);
    // A texture belongs to a material, so this case needs a material of its own; the others just
    // set the renderer's colour.
    if (c.secondTextured) {
      auto m = std::make_shared<Material>(c.secondColor);
      m->texture = texture;
      second->material = m;
    } else {
      second->color = c.secondColor;
    }
    Frame();
    // Both must be in view first, or a batch count of 1 could simply mean that one was culled.
    EXPECT_EQ(Renderer::LastFrame().instances, 2);
    EXPECT_EQ(Renderer::LastFrame().batches, c.batches);
    // Renderers left over would add to the next case's counts.
    DestroyImmediate(first->gameObject());
    DestroyImmediate(second->gameObject());
  }
}

TEST_F(RenderTest, WithoutACameraNothingIsGathered) {
  MakeRenderer(MeshKind::kBox, {0, 0, 0});
  Frame();
  // Enabled renderers are counted even with no camera; instances and batches need a view to be
  // gathered for.
  EXPECT_EQ(Renderer::LastFrame().renderers, 1);
  EXPECT_EQ(Renderer::LastFrame().instances, 0);
  EXPECT_EQ(Renderer::LastFrame().batches, 0);
  EXPECT_FALSE(Renderer::LastFrame().shadows);
}

TEST_F(RenderTest, AHeadlessRunThatSkipsTheGatherCountsRenderersOnlyUntilTheNextApp) {
  MakeCamera({0, 0, -10}, {0, 0, 0});
  MakeRenderer(MeshKind::kBox, {0, 0, 0});
  MakeRenderer(MeshKind::kBox, {1, 0, 0});
  // A static switch for headless runs that do not need the gather. Renderers are still counted,
  // but no instances or batches are worked out.
  Renderer::SetHeadlessGather(false);
  Frame();
  EXPECT_EQ(Renderer::LastFrame().renderers, 2);
  EXPECT_EQ(Renderer::LastFrame().instances, 0);
  EXPECT_EQ(Renderer::LastFrame().batches, 0);
  {
    App next;  // an App starting gathers again
    EXPECT_TRUE(Renderer::headlessGather());
  }
  // The value set by the inner App's start outlasts that App, since the switch is not part of the
  // App object.
  EXPECT_TRUE(Renderer::headlessGather());
}

// A camera drawing into a picture is never the screen's, takes the picture's shape, and sees only the
// layers of its mask; headless its view is gathered and counted, nothing is drawn.
TEST_F(RenderTest, ACameraWithATargetIsAViewOfItsOwnLayersBesideTheMainCamera) {
  // Untagged on purpose: the tagged camera made next has a target texture, and that must weigh
  // more than the tag when the main camera is chosen.
  Camera* screen = MakeCamera({0, 0, -10}, {0, 0, 0}, "Untagged");
  Camera* view = MakeCamera({0, 100, -10}, {0, 100, 0}, "MainCamera");
  view->targetTexture = std::make_shared<RenderTarget>(300, 100);
  // Bit n of the mask stands for layer n. The two masks are complements, so an object is seen by
  // one camera or the other but not by both.
  view->cullingMask = 1u << 29;
  screen->cullingMask = ~(1u << 29);
  EXPECT_EQ(Camera::main(), screen) << "even against the tag";
  // The camera's size comes from its target and not from the 1280 by 720 screen: 300 / 100 gives
  // an aspect of 3.
  EXPECT_EQ(view->pixelWidth(), 300);
  EXPECT_FLOAT_EQ(view->aspect(), 3.0f);
  // Sizes outside the allowed range are clamped rather than refused: 0 becomes 1 and 99999 becomes
  // kMaxSize.
  EXPECT_EQ(RenderTarget(0, 99999).width(), 1);
  EXPECT_EQ(RenderTarget(0, 99999).height(), RenderTarget::kMaxSize);

  // The three boxes separate position from layer: one for the screen camera, one in front of the
  // other camera on layer 29, and one in front of the screen camera but on the layer its mask
  // leaves out. That makes one instance for the screen.
  MakeRenderer(MeshKind::kBox, {0, 0, 0});
  MakeRenderer(MeshKind::kBox, {0, 100, 0})->gameObject()->SetLayer(29);
  MakeRenderer(MeshKind::kBox, {0.5f, 0, 0})->gameObject()->SetLayer(29);  // before the screen, not on it
  Frame();
  const RenderStats& s = Renderer::LastFrame();
  EXPECT_FALSE(s.drawn);
  EXPECT_FALSE(view->targetTexture->drawn());
  // Only the camera with a target counts as a view; the main camera is not included.
  EXPECT_EQ(s.views, 1);
  EXPECT_EQ(s.instances, 1) << "the screen's own layers only";
  EXPECT_NE(Renderer::StatsJson().find("\"views\":1"), std::string::npos);

  view->gameObject()->SetActive(false);
  Frame();
  EXPECT_EQ(Renderer::LastFrame().views, 0) << "a camera away costs nothing";
}

TEST_F(RenderTest, UiDrawCallsCountForTheirFrameOnly) {
  Renderer::AddUiDrawCalls(3);
  Renderer::AddUiDrawCalls(2);
  // Calls add up within the current frame: 3 + 2 = 5.
  EXPECT_EQ(Renderer::CurrentFrame().drawCallsUi, 5);
  Frame();  // the frame starts afresh: calls made between frames do not carry into it
  EXPECT_EQ(Renderer::LastFrame().drawCallsUi, 0);
  // Added after the step, so these belong to the frame now open and show in CurrentFrame, not in
  // LastFrame.
  Renderer::AddUiDrawCalls(4);
  EXPECT_EQ(Renderer::CurrentFrame().drawCallsUi, 4);
  const std::string json = Renderer::StatsJson();
  for (const char* key : {"\"draw_calls_world\":", "\"draw_calls_ui\":", "\"frame_ms_mean\":"})
    EXPECT_NE(json.find(key), std::string::npos) << key;
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.back(), '}');
}

TEST_F(RenderTest, HeadlessScreenshotFailsWithOneLine) {
  int calls = 0;
  // Starts as true, so that false below proves the callback set it.
  bool result = true;
  Screenshot::Request("/tmp/never-written.png", [&](bool ok) {
    ++calls;
    result = ok;
  });
  // A request waits for the next frame. That frame answers it once, even when it cannot be met, so
  // a caller is not left waiting.
  EXPECT_TRUE(Screenshot::pending());
  Frame();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result);
  EXPECT_FALSE(Screenshot::pending());
  EXPECT_TRUE(Logger::CapturedContains("not written: no window"));
}

// ---------------------------------------------------------------- quality

TEST_F(RenderTest, AntiAliasingTakesTheNearestSupportedCount) {
  // Pairs of the count asked for and the count stored. Negative values become 0, the odd counts 1
  // and 3 go up to 2 and 4, and anything above 4 is held at 4.
  const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {8, 4}};
  for (const auto& [asked, stored] : cases) {
    QualitySettings::SetAntiAliasing(asked);
    EXPECT_EQ(QualitySettings::antiAliasing(), stored) << asked;
  }
}

TEST_F(RenderTest, ShadowKnobsApplyFromTheNextFrame) {
  MakeCamera({0, 5, -10}, {0, 0, 5});
  MakeLight();
  MakeRenderer(MeshKind::kBox, {0, 0, 5});
  const std::pair<ShadowResolution, int> sizes[] = {{ShadowResolution::kLow, 512},
                                                    {ShadowResolution::kMedium, 1024},
                                                    {ShadowResolution::kHigh, 2048},
                                                    {ShadowResolution::kVeryHigh, 4096}};
  for (const auto& [resolution, size] : sizes) {
    QualitySettings::SetShadowResolution(resolution);
    // The setting reads back at once, while the statistics show the new size after the next frame
    // has run.
    EXPECT_EQ(QualitySettings::shadowMapSize(), size);
    Frame();
    EXPECT_EQ(Renderer::LastFrame().shadowMapSize, size);
  }
  // The quality tiers write cascade counts as they are, 20 included.
  QualitySettings::SetShadowCascades(20);
  // The count is stored unclamped, so code that reads it has to cope with values beyond the usual
  // one to four cascades.
  EXPECT_EQ(QualitySettings::shadowCascades(), 20);

  // A distance of 0 switches shadows off altogether: no casters are gathered and the map size is
  // reported as 0. A positive distance brings them back a frame later, with the single box as the
  // caster.
  QualitySettings::SetShadowDistance(0);
  Frame();
  EXPECT_FALSE(Renderer::LastFrame().shadows);
  EXPECT_EQ(Renderer::LastFrame().shadowCasters, 0);
  EXPECT_EQ(Renderer::LastFrame().shadowMapSize, 0);
  QualitySettings::SetShadowDistance(35);
  Frame();
  EXPECT_TRUE(Renderer::LastFrame().shadows);
  EXPECT_EQ(Renderer::LastFrame().shadowCasters, 1);
  // A light without shadows draws none whatever the quality.
  Light::main()->shadows = false;
  Frame();
  EXPECT_FALSE(Renderer::LastFrame().shadows);
}

TEST_F(RenderTest, EachAppStartsFromTheMiddleTier) {
  // Moves four settings away from their defaults, so that the checks below can tell a reset from
  // values that were never changed.
  QualitySettings::SetAntiAliasing(0);
  QualitySettings::SetSoftParticles(true);
  QualitySettings::SetShadowResolution(ShadowResolution::kVeryHigh);
  QualitySettings::SetShadowDistance(70);
  MakeRenderer(MeshKind::kBox, {0, 0, 0});  // the renderer's frame systems exist from here on
  // A second App built while the fixture's own is still alive. Its construction alone resets the
  // settings, with no frame stepped.
  App next;
  EXPECT_EQ(QualitySettings::antiAliasing(), 2);
  EXPECT_FALSE(QualitySettings::softParticles());
  EXPECT_EQ(QualitySettings::shadowResolution(), ShadowResolution::kMedium);
  EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 40);
}

// ---------------------------------------------------------------- particles and trails

ParticleSystem* MakeParticles(const Vec3& position) {
  SceneObject* o = SceneObject::Create("Effect");
  // Kept inactive so that a test can set its fields first. On an active object the effect would
  // play on awake with the default values. Callers activate the object when they are ready.
  o->SetActive(false);
  o->transform().SetPosition(position);
  auto* ps = o->AddComponent<ParticleSystem>();
  // With no variation all particles of a burst expire together, which lets the tests expect exact
  // counts.
  ps->lifetimeVariation = 0;
  ps->lifetime = 0.5f;
  return ps;
}

TEST_F(RenderTest, BurstsLiveTheirLifetimeWithinTheCap) {
  struct Case {
    int burst, cap, alive;
  };
  // Burst, cap and the number expected alive. A burst of 50 under a cap of 30 leaves 30, and an
  // empty burst leaves the system not alive from the start.
  for (const Case& c : {Case{20, 400, 20}, Case{50, 30, 30}, Case{0, 400, 0}}) {
    ParticleSystem* ps = MakeParticles({0, 0, 0});
    ps->burstCount = c.burst;
    ps->maxParticles = c.cap;
    ps->gameObject()->SetActive(true);  // plays on awake
    EXPECT_EQ(ps->particleCount(), c.alive);
    EXPECT_EQ(ps->isAlive(), c.alive > 0);
    // 27 frames are 0.45 s, just inside the 0.5 s lifetime, and six more make 0.55 s. The margins
    // on both sides keep rounding in the summed time from deciding the result.
    for (int i = 0; i < 27; ++i) Frame();  // 0.45 s
    EXPECT_EQ(ps->particleCount(), c.alive);
    for (int i = 0; i < 6; ++i) Frame();  // past 0.5 s
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isAlive());
    DestroyImmediate(ps->gameObject());
  }
}

TEST_F(RenderTest, ParticlesFallFadeAndStopWithTime) {
  ParticleSystem* ps = MakeParticles({0, 10, 0});
  // Without a starting speed gravity alone moves the particles, so the fall can be worked out by
  // hand.
  ps->speed = 0;
  ps->speedVariation = 0;
  ps->lifetime = 2;
  ps->color = {1, 0, 0, 1};
  ps->endColor = {1, 0, 0, 0};
  ps->gameObject()->SetActive(true);
  for (int i = 0; i < 30; ++i) Frame();  // half a second of gravity: about 1.2 m
  ASSERT_GT(ps->particleCount(), 0);
  const auto& p = ps->particles().front();
  // The fall is 0.5 * 9.81 * 0.5 squared, about 1.23, so y is near 8.77. Stepping frame by frame
  // differs a little from the exact formula, hence the wide margin.
  EXPECT_NEAR(p.position.y, 10 - 0.5f * 9.81f * 0.25f, 0.1f);
  // Half a second of a two second lifetime is a quarter of the way, so alpha has gone from 1 to
  // 0.75 and size has moved a quarter of the way to endSize.
  EXPECT_NEAR(ps->ColorOf(p).a, 0.75f, 0.01f);
  EXPECT_NEAR(ps->SizeOf(p), Math::Lerp(ps->size, ps->endSize, 0.25f), 1e-4f);
  // Kept as a value, because p is a reference and further frames may change what it refers to.
  const float y = p.position.y;
  Time::SetTimeScale(0);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FLOAT_EQ(ps->particles().front().position.y, y);
  // Set back through the same static call, so that frozen time is not left behind.
  Time::SetTimeScale(1);
}

TEST_F(RenderTest, ContinuousEmissionFollowsTheRateUntilStopped) {
  ParticleSystem* ps = MakeParticles({0, 0, 0});
  // No burst and a lifetime longer than the whole test: the count then shows emission alone, with
  // nothing expiring.
  ps->burstCount = 0;
  ps->rate = 30;
  ps->lifetime = 10;
  ps->gameObject()->SetActive(true);
  for (int i = 0; i < 60; ++i) Frame();
  // 60 frames at 30 particles a second give 30. One either way is allowed, as the fraction carried
  // between frames may round.
  EXPECT_NEAR(ps->particleCount(), 30, 1);
  // Stopping ends emission but leaves the living particles to run out their time, so the system
  // still reports itself alive.
  ps->Stop();
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_NEAR(ps->particleCount(), 30, 1);
  EXPECT_TRUE(ps->isAlive());
  // Deactivating clears; activating plays again.
  ps->gameObject()->SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  // Changed while inactive, so the replay on activation uses the new burst. The count is then
  // exactly 5, as no frame has passed for the rate to add any.
  ps->burstCount = 5;
  ps->gameObject()->SetActive(true);
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(RenderTest, EffectsOnlyPlayWhenToldUnlessTheyPlayOnAwake) {
  ParticleSystem* ps = MakeParticles({0, 0, 0});
  ps->playOnAwake = false;
  ps->gameObject()->SetActive(true);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  // Play starts with the burst straight away, without waiting for a frame. Emit adds to what is
  // already there instead of replacing it.
  EXPECT_EQ(ps->particleCount(), ps->burstCount);
  ps->Emit(3);
  EXPECT_EQ(ps->particleCount(), ps->burstCount + 3);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(RenderTest, ParticlesInViewAreCountedByTheFrame) {
  MakeCamera({0, 2, -10}, {0, 0, 0});
  ParticleSystem* ps = MakeParticles({0, 0, 0});
  // The particles live 0.5 s, so after a single frame the whole burst is still there to be
  // counted.
  ps->burstCount = 12;
  ps->gameObject()->SetActive(true);
  Frame();
  EXPECT_EQ(Renderer::LastFrame().particles, 12);
}

TEST_F(RenderTest, TrailLaysPointsAsItMovesAndForgetsThemWithTime) {
  SceneObject* o = SceneObject::Create("Runner");
  auto* trail = o->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  // Lies between one step of 0.05 and two steps of 0.1, so float rounding cannot shift the frame
  // in which a point is laid.
  trail->minVertexDistance = 0.09f;
  // 0.05 m a frame: a point every other frame, starting with the first.
  for (int i = 1; i <= 20; ++i) {
    o->transform().SetPosition({0, 0, 0.05f * static_cast<float>(i)});
    Frame();
  }
  // Points are laid at steps 1, 3, 5 and so on up to 19, which makes 10. None has expired, since
  // 20 frames are shorter than the trail's 30 frames of memory.
  EXPECT_EQ(trail->positionCount(), 10);
  for (size_t i = 1; i < trail->points().size(); ++i)
    EXPECT_GE(glm::distance(trail->points()[i].position, trail->points()[i - 1].position), 0.09f);
  // Standing still, the oldest points expire one by one.
  for (int i = 0; i < 15; ++i) Frame();
  // At frame 35 the points from the first few steps are older than 0.5 s and gone, while those
  // from the later steps remain.
  EXPECT_LT(trail->positionCount(), 10);
  EXPECT_GT(trail->positionCount(), 0);
  // At frame 65 even the point laid at step 19 is 46 frames old, past the 30 it is kept.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(trail->positionCount(), 0);
  // Not emitting: moving lays nothing.
  trail->emitting = false;
  for (int i = 0; i < 10; ++i) {
    o->transform().SetPosition({static_cast<float>(i), 0, 0});
    Frame();
  }
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(RenderTest, TrailPointsInViewAreCountedWithTheHead) {
  MakeCamera({0, 2, -10}, {0, 0, 0});
  SceneObject* o = SceneObject::Create("Runner");
  auto* trail = o->AddComponent<TrailRenderer>();
  for (int i = 0; i < 4; ++i) {
    o->transform().SetPosition({0.5f * static_cast<float>(i), 0, 0});
    Frame();
  }
  // Steps of 0.5 are long enough to lay a point each time, at x = 0, 0.5, 1 and 1.5. The head
  // would add a fifth point if it had moved on from the last one.
  EXPECT_EQ(trail->positionCount(), 4);
  EXPECT_EQ(Renderer::LastFrame().trailPoints, 4);  // the head sits on the last point
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

// ---------------------------------------------------------------- materials and fields

TEST_F(RenderTest, OwnMaterialIsACopyThatLeavesTheSharedOneAlone) {
  const auto white = std::make_shared<Material>(Color{1, 1, 1, 1}, "White");
  MeshRenderer* a = MakeRenderer(MeshKind::kBox, {0, 0, 0});
  MeshRenderer* b = MakeRenderer(MeshKind::kBox, {1, 0, 0});
  a->material = white;
  b->material = white;
  // The first call copies the shared material and switches this renderer over to the copy; b keeps
  // pointing at the white one. Writing through sharedMaterial's object instead would change both.
  Material& own = a->OwnMaterial();
  own.SetAlpha(0.25f);
  EXPECT_EQ(&a->OwnMaterial(), &own);  // the same copy on every call
  EXPECT_EQ(&a->sharedMaterial(), &own);
  EXPECT_EQ(own.name, "White (Instance)");
  EXPECT_FLOAT_EQ(white->alpha(), 1);
  EXPECT_FLOAT_EQ(b->sharedMaterial().alpha(), 1);

  // A copy of the renderer draws what the original drew, and makes its own copy when asked.
  MeshRenderer* copy = Instantiate(*a, Vec3(2, 0, 0), Math::Identity());
  // Instantiating does not copy the material, so for now both renderers draw with the same object.
  EXPECT_EQ(&copy->sharedMaterial(), &own);
  // Ownership goes with the renderer, not the material: the new renderer has to make a further
  // copy here, or its alpha would overwrite the original's 0.25.
  copy->OwnMaterial().SetAlpha(0.75f);
  EXPECT_FLOAT_EQ(own.alpha(), 0.25f);

  // Given another material, the next own copy is of that one.
  a->material = Material::ForColor({0, 0, 1, 1});
  Material& second = a->OwnMaterial();
  EXPECT_NE(&second, &own);
  // The comparison with the assigned colour shows that the earlier copy is not reused once the
  // material has been replaced.
  EXPECT_EQ(second.color, (Color{0, 0, 1, 1}));
}

TEST_F(RenderTest, RenderersOfOneColourShareOneMaterial) {
  MeshRenderer* a = MakeRenderer(MeshKind::kBox, {0, 0, 0});
  MeshRenderer* b = MakeRenderer(MeshKind::kSphere, {1, 0, 0});
  a->color = b->color = {0.2f, 0.4f, 0.6f, 1};
  // Materials made from a plain colour are shared by that colour, even across different meshes, so
  // changing one in place would affect other renderers. OwnMaterial is the way to change just one.
  EXPECT_EQ(&a->sharedMaterial(), &b->sharedMaterial());
  // Alpha is part of the colour that is matched, and a value below 1 makes the material
  // transparent.
  b->color = {0.2f, 0.4f, 0.6f, 0.5f};
  EXPECT_NE(&a->sharedMaterial(), &b->sharedMaterial());
  EXPECT_TRUE(b->sharedMaterial().transparent());
}

// Returns null if either step fails: parsing the text or building the template from it. Both write
// their message into the same error string.
std::shared_ptr<Template> BuildTemplate(const std::string& text, std::string& error) {
  auto doc = TemplateDocument::Parse(text, "Test-Render.json", error);
  return doc ? doc->Build(error) : nullptr;
}

TEST_F(RenderTest, TemplatesAuthorMeshesAndSharedMaterials) {
  std::string error;
  // A defines a named material inline and B refers to it by name, so A has to come first. B also
  // gives its mesh as a number, C spells its mesh with a capital, and C's colour has three parts,
  // with alpha taken as 1.
  auto t = BuildTemplate(R"({"name": "Tiles", "children": [
      {"name": "A", "components": [{"type": "MeshRenderer", "fields": {"mesh": "hexPrism",
          "material": {"name": "TestTileWhite", "color": "#ffffff", "castShadows": false}}}]},
      {"name": "B", "components": [{"type": "MeshRenderer", "fields": {"mesh": 1, "material": "TestTileWhite",
          "receiveShadows": false}}]},
      {"name": "C", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Bean", "color": [1, 0, 0]}}]}
  ]})",
                         error);
  ASSERT_TRUE(t) << error;
  SceneObject* o = t->Instantiate();
  auto* a = o->transform().Find("A")->gameObject()->GetComponent<MeshRenderer>();
  auto* b = o->transform().Find("B")->gameObject()->GetComponent<MeshRenderer>();
  auto* c = o->transform().Find("C")->gameObject()->GetComponent<MeshRenderer>();
  EXPECT_EQ(a->mesh, MeshKind::kHexPrism);
  EXPECT_EQ(b->mesh, MeshKind::kSphere);
  EXPECT_EQ(c->mesh, MeshKind::kBean);
  ASSERT_TRUE(a->material);
  // Compares pointers, so B must hold the very material A defined and not an equal copy. The same
  // object is also found in the registry under its name.
  EXPECT_EQ(a->material, b->material);
  EXPECT_EQ(a->material, Materials::Find("TestTileWhite"));
  EXPECT_FALSE(a->material->castShadows);
  EXPECT_FALSE(b->receiveShadows);
  EXPECT_EQ(c->sharedMaterial().color, (Color{1, 0, 0, 1}));
}

TEST_F(RenderTest, BadRenderFieldsFailTheTemplateWithOneLine) {
  // Field objects paired with a part of the message each should give. They cover an unknown name,
  // a number out of range, an unknown key and values of the wrong type; a 1 is not accepted in
  // place of true.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"mesh": "teapot"})", "expected a mesh kind"},
      {R"({"mesh": 9})", "expected a mesh kind"},
      {R"({"material": "NoSuchMaterialHere"})", "no material named \"NoSuchMaterialHere\""},
      {R"({"material": {"colour": "#ffffff"}})", "unknown key \"colour\""},
      {R"({"material": {"castShadows": 1}})", "expected true or false"},
      {R"({"material": 3})", "expected a material name or object"},
  };
  for (const auto& [fields, message] : cases) {
    std::string error;
    auto t = BuildTemplate(
        std::string(R"({"name": "Bad", "components": [{"type": "MeshRenderer", "fields": )") + fields + "}]}",
        error);
    EXPECT_FALSE(t) << fields;
    // Looks for a part of the text, because the message may carry more around it, such as where in
    // the template the fault lies.
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

TEST_F(RenderTest, MissingTextureLogsAndDrawsPlain) {
  // A missing file gives null and a log line rather than an exception, so callers have to check
  // the result.
  EXPECT_EQ(Texture::Load("sprites/there-is-no-such-texture.png"), nullptr);
  EXPECT_TRUE(Logger::CapturedContains("texture sprites/there-is-no-such-texture.png not loaded"));
}

// ---------------------------------------------------------------- meshes

struct MeshCase {
  MeshKind kind;
  // Corners of the bounding box expected at scale 1.
  Vec3 min, max;
};

TEST_F(RenderTest, UnitMeshesHaveTheirSizesAndFaceOutwards) {
  // The hexagonal prism is 1 wide between its flat sides along x, so its corners lie further out
  // along z: 0.5 / cos(30 degrees) is about 0.577.
  const float hexZ = 0.5f / std::cos(30 * Math::kDeg2Rad);
  const MeshCase cases[] = {
      {MeshKind::kBox, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {MeshKind::kSphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {MeshKind::kCapsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {MeshKind::kCylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {MeshKind::kHexPrism, {-0.5f, -0.5f, -hexZ}, {0.5f, 0.5f, hexZ}},
      {MeshKind::kPlane, {-5, 0, -5}, {5, 0, 5}},
      {MeshKind::kBean, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
  };
  for (const auto& c : cases) {
    // The coarse version must keep the same size and winding as the fine one, since a renderer may
    // switch between them with distance.
    for (MeshDetail detail : {MeshDetail::kFine, MeshDetail::kCoarse}) {
      SCOPED_TRACE(std::string(MeshKindName(c.kind)) + (detail == MeshDetail::kFine ? " fine" : " coarse"));
      const MeshData& m = GetMesh(c.kind, detail);
      ASSERT_FALSE(m.indices.empty());
      ASSERT_EQ(m.indices.size() % 3, 0u);
      for (int axis = 0; axis < 3; ++axis) {
        // The margin leaves room for round shapes built from flat pieces, whose vertices need not
        // touch the exact extent.
        EXPECT_NEAR(m.boundsMin[axis], c.min[axis], 0.03f) << axis;
        EXPECT_NEAR(m.boundsMax[axis], c.max[axis], 0.03f) << axis;
      }
      for (const auto& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      // Each triangle winds counter-clockwise around the outward side its vertex normals point to.
      int inward = 0;
      for (size_t i = 0; i < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& cc = m.vertices[m.indices[i + 2]];
        const Vec3 n = glm::cross(b.position - a.position, cc.position - a.position);
        // The length of the cross product is twice the triangle's area. A triangle without area
        // has no direction to check.
        ASSERT_GT(glm::length(n), 1e-9f) << "degenerate triangle " << i / 3;
        if (glm::dot(n, a.normal + b.normal + cc.normal) <= 0) ++inward;
        // Normals and winding could both be flipped and still agree with each other. For closed
        // shapes around the origin the face must also point away from the centre. The plane is
        // left out because it passes through the origin, where this product is 0 and would count
        // as inward.
        if (c.kind != MeshKind::kPlane) {
          const Vec3 centroid = (a.position + b.position + cc.position) / 3.0f;
          if (glm::dot(n, centroid) <= 0) ++inward;
        }
      }
      EXPECT_EQ(inward, 0);
    }
  }
  EXPECT_LT(GetMesh(MeshKind::kSphere, MeshDetail::kCoarse).indices.size(),
            GetMesh(MeshKind::kSphere, MeshDetail::kFine).indices.size() / 2);
}

TEST_F(RenderTest, MeshKindNamesReadBack) {
  // Goes through each value below kMeshKindCount, so a kind without a readable name, or two kinds
  // sharing one, fails here.
  for (int i = 0; i < kMeshKindCount; ++i) {
    MeshKind k = MeshKind::kBox;
    ASSERT_TRUE(ParseMeshKind(MeshKindName(static_cast<MeshKind>(i)), k));
    EXPECT_EQ(static_cast<int>(k), i);
  }
  // Starts as another kind, so that the check below proves the parser wrote its result. Letter
  // case does not matter, and an unknown name returns false.
  MeshKind k = MeshKind::kBean;
  EXPECT_TRUE(ParseMeshKind("HEXPRISM", k));
  EXPECT_EQ(k, MeshKind::kHexPrism);
  EXPECT_FALSE(ParseMeshKind("cone", k));
}

}  // namespace
}  // namespace wobble
