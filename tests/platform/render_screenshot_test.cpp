// The renderer with a real GL context (Mesa's llvmpipe: under Xvfb, or with no X at all through SDL's
// offscreen driver): a known scene drawn, written as a PNG, and a few of its pixels checked; quality changed
// between frames; window events (close, focus, the fullscreen keys). Skipped only when no GL context can be
// made at all.
#include <unistd.h>

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <SDL2/SDL_events.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/input/event_pump.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {
namespace {

struct Rgb {
  int r, g, b;
  int sum() const { return r + g + b; }
};

class Png {
 public:
  explicit Png(const std::string& path) { data_ = stbi_load(path.c_str(), &width_, &height_, &channels_, 4); }
  ~Png() { stbi_image_free(data_); }
  bool ok() const { return data_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  // A screen point (origin bottom-left, as cameras give them) read from the top-down file.
  Rgb At(const Vec3& screen) const {
    const int x = static_cast<int>(screen.x), y = height_ - 1 - static_cast<int>(screen.y);
    const unsigned char* p = data_ + (static_cast<size_t>(y) * width_ + x) * 4;
    return {p[0], p[1], p[2]};
  }

 private:
  unsigned char* data_ = nullptr;
  int width_ = 0, height_ = 0, channels_ = 0;
};

class RenderScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No display here: SDL's offscreen driver gets a GL context through Mesa's EGL.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Logger::SetEcho(false);
    Logger::ClearCapture();
    window = Window::Create({.width = 320, .height = 240, .vsync = false});
    if (!window) {
      std::string why;
      for (const auto& line : Logger::Captured()) why += line + " ";
      Logger::SetEcho(true);
      Logger::Info("render screenshot test skipped: " + why);
      GTEST_SKIP() << "no GL context: " << why;
    }
    app = std::make_unique<App>();
  }
  void TearDown() override {
    app.reset();  // before the window: the App's last frame systems still use the context
    window.reset();
    Logger::SetEcho(true);
  }

  // Draws a frame and writes it; the PNG read back.
  std::unique_ptr<Png> Shot(const std::string& name) {
    const std::string path =
        (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)).string();
    std::filesystem::remove(path);
    bool written = false;
    Screenshot::Request(path, [&](bool ok) { written = ok; });
    app->Step(1 / 60.f);
    EXPECT_TRUE(written) << path;
    auto png = std::make_unique<Png>(path);
    EXPECT_TRUE(png->ok()) << path;
    std::filesystem::remove(path);
    return png;
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<App> app;
};

MeshRenderer* Shape(MeshKind mesh, const Vec3& position, const Vec3& scale, const Color& color) {
  SceneObject* o = SceneObject::Create("Shape");
  o->transform().SetPosition(position);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  r->color = color;
  return r;
}

TEST_F(RenderScreenshotTest, KnownSceneLandsWhereTheCameraSaysWithItsShadow) {
  EXPECT_EQ(Screen::width(), window->drawableWidth());
  SceneObject* cam = SceneObject::Create("Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 6, -8});
  cam->transform().LookAt({0, 0, 1});
  auto* camera = cam->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::kSolidColor;
  camera->backgroundColor = {0.2f, 0.4f, 0.8f, 1};
  camera->fogDensity = 0;
  SceneObject* sun = SceneObject::Create("Light");
  sun->transform().SetEulerAngles({90, 0, 0});  // straight down: shadows right under their casters
  sun->AddComponent<Light>();

  Shape(MeshKind::kPlane, {0, 0, 2}, {2, 1, 2}, {0.9f, 0.9f, 0.9f, 1});
  Shape(MeshKind::kBox, {2.5f, 0.5f, 0}, Vec3(1), {0.9f, 0.1f, 0.1f, 1});      // red, on the right
  Shape(MeshKind::kSphere, {-2.5f, 0.5f, 0}, Vec3(1), {0.1f, 0.8f, 0.1f, 1});  // green, on the left
  Shape(MeshKind::kBox, {0, 2, 3}, {1.5f, 0.2f, 1.5f}, {1, 0.8f, 0.2f, 1});    // a floating slab
  app->Step(1 / 60.f);                                                         // starts everything

  auto png = Shot("wobble-render-known.png");
  ASSERT_TRUE(png->ok());
  ASSERT_EQ(png->width(), Screen::width());
  ASSERT_EQ(png->height(), Screen::height());
  const RenderStats& stats = Renderer::LastFrame();
  EXPECT_TRUE(stats.drawn);
  EXPECT_TRUE(stats.shadows);
  EXPECT_GT(stats.msaaSamples, 0);  // the middle tier asks for 2
  // Shadow map: boxes, sphere, plane; colour pass the same three batches.
  EXPECT_EQ(stats.drawCallsWorld, stats.shadowBatches + stats.batches);

  const Rgb corner = png->At({2, static_cast<float>(png->height() - 3), 0});
  EXPECT_NEAR(corner.r, 51, 1);
  EXPECT_NEAR(corner.g, 102, 1);
  EXPECT_NEAR(corner.b, 204, 1);

  const Vec3 redAt = camera->WorldToScreenPoint({2.5f, 0.5f, 0});
  const Vec3 greenAt = camera->WorldToScreenPoint({-2.5f, 0.5f, 0});
  EXPECT_GT(redAt.x, static_cast<float>(png->width()) / 2);
  EXPECT_LT(greenAt.x, static_cast<float>(png->width()) / 2);
  // Their sides face away from a light straight overhead: darker, but plainly red and green.
  const Rgb red = png->At(redAt), green = png->At(greenAt);
  EXPECT_GT(red.r, 90);
  EXPECT_GT(red.r, 3 * red.g);
  EXPECT_GT(green.g, 90);
  EXPECT_GT(green.g, 3 * green.r);

  // The slab's shadow on the floor right beneath it, against open floor beside it.
  const Rgb shade = png->At(camera->WorldToScreenPoint({0, 0, 3}));
  const Rgb open = png->At(camera->WorldToScreenPoint({-3.5f, 0, 3}));
  EXPECT_GT(open.sum(), 550);
  EXPECT_LT(shade.sum(), open.sum() - 150);
  EXPECT_NEAR(shade.r, shade.b, 40);  // a grey shadow, not a tint

  // Quality changed between frames: single-sampled, and shadows gone.
  QualitySettings::SetAntiAliasing(0);
  QualitySettings::SetShadowDistance(0);
  auto plain = Shot("wobble-render-plain.png");
  ASSERT_TRUE(plain->ok());
  EXPECT_EQ(Renderer::LastFrame().msaaSamples, 0);
  EXPECT_FALSE(Renderer::LastFrame().shadows);
  const Rgb unshaded = plain->At(camera->WorldToScreenPoint({0, 0, 3}));
  EXPECT_NEAR(unshaded.sum(), open.sum(), 12);
}

TEST_F(RenderScreenshotTest, WindowEventsQuitTrackFocusAndToggleFullscreen) {
  EXPECT_EQ(Window::Current(), window.get());
  EXPECT_GT(window->drawableWidth(), 0);
  EXPECT_TRUE(window->hasFocus());
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->sdlWindow()));
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EventPump::Dispatch(e);
  EXPECT_FALSE(window->hasFocus());
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  EventPump::Dispatch(e);
  EXPECT_TRUE(window->hasFocus());
  EXPECT_FALSE(app->quitRequested());
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  EventPump::Dispatch(e);
  EXPECT_TRUE(app->quitRequested());
  // F11 and Alt+Enter toggle fullscreen; a held key's repeats do not.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F11;
  const bool before = window->isFullscreen();
  EventPump::Dispatch(key);
  EXPECT_NE(window->isFullscreen(), before);
  key.key.repeat = 1;
  EventPump::Dispatch(key);
  EXPECT_NE(window->isFullscreen(), before);
  key.key.repeat = 0;
  key.key.keysym.sym = SDLK_RETURN;
  key.key.keysym.mod = KMOD_LALT;
  EventPump::Dispatch(key);
  EXPECT_EQ(window->isFullscreen(), before);
  key.key.keysym.mod = KMOD_NONE;  // Enter alone does nothing
  EventPump::Dispatch(key);
  EXPECT_EQ(window->isFullscreen(), before);
  // Only one window at a time.
  EXPECT_EQ(Window::Create({.width = 64, .height = 64}), nullptr);
}

}  // namespace
}  // namespace wobble
