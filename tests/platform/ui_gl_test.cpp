// The UI drawn by GL (Mesa's llvmpipe, under Xvfb or SDL's offscreen driver): colours, blending, a
// nine-sliced sprite, a flag from the atlas, text, a mask, all in one draw call. Skipped only when no GL
// context can be made.
#include <unistd.h>

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_target.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/sprites.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble::ui {
namespace {

struct Rgb {
  int r, g, b;
};

class UiGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Logger::SetEcho(false);
    Logger::ClearCapture();
    window = Window::Create({.width = 960, .height = 540, .vsync = false});
    if (!window) {
      Logger::SetEcho(true);
      GTEST_SKIP() << "no GL context";
    }
    app = std::make_unique<App>();
  }
  void TearDown() override {
    app.reset();
    window.reset();
    Logger::SetEcho(true);
  }

  // Draws a frame and reads it back (rows from the bottom, as screen space has them).
  bool Shoot() {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("wobble-ui-gl-" + std::to_string(::getpid()) + ".png"))
            .string();
    std::filesystem::remove(path);
    bool written = false;
    Screenshot::Request(path, [&](bool ok) { written = ok; });
    app->Step(1 / 60.f);
    int n = 0;
    unsigned char* data = written ? stbi_load(path.c_str(), &w, &h, &n, 4) : nullptr;
    std::filesystem::remove(path);
    if (!data) return false;
    pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
  }
  // Screen pixels, origin bottom-left.
  Rgb At(int x, int y) const {
    const unsigned char* p = &pixels[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
  RectTransform* Box(Transform* parent, Vec2 centre, Vec2 size) {
    RectTransform* rt = EnsureRectTransform(*SceneObject::Create("Box", parent));
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(centre);
    return rt;
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<App> app;
  std::vector<unsigned char> pixels;
  int w = 0, h = 0;
};

void ExpectColor(Rgb c, int r, int g, int b, int tolerance, const char* what) {
  EXPECT_NEAR(c.r, r, tolerance) << what;
  EXPECT_NEAR(c.g, g, tolerance) << what;
  EXPECT_NEAR(c.b, b, tolerance) << what;
}

TEST_F(UiGlTest, ImagesTextAndMasksLandWhereTheLayoutPutsThem) {
  ASSERT_EQ(UiSystem::ScreenSize(), Vec2(window->drawableWidth(), window->drawableHeight()));
  SceneObject* root = SceneObject::Create("Canvas");
  auto* canvas = root->AddComponent<Canvas>();
  Transform* t = &root->transform();
  const float s = canvas->scaleFactor();  // 960 x 540 is half the reference: canvas units are half pixels
  EXPECT_NEAR(s, 0.5f, 1e-5);

  auto* backdrop = Box(t, {0, 0}, {1920, 1080})->gameObject()->AddComponent<Image>();
  backdrop->color = {0.1f, 0.2f, 0.4f, 1};
  // A red square on the left, half-transparent white over the backdrop on the right.
  Box(t, {-600, 0}, {200, 200})->gameObject()->AddComponent<Image>()->color = {1, 0, 0, 1};
  Box(t, {600, 0}, {200, 200})->gameObject()->AddComponent<Image>()->color = {1, 1, 1, 0.5f};
  // Japan's flag: white with a red disc.
  auto* flag = Box(t, {0, 300}, {300, 200})->gameObject()->AddComponent<Image>();
  flag->sprite = SpriteRef::Named("CountryIcons", "japan");
  // A rounded panel: its corner is cut away, its middle solid.
  auto* panel = Box(t, {0, -300}, {600, 200})->gameObject()->AddComponent<Image>();
  panel->sprite = SpriteRef::Named("UI", "rounded");
  panel->type = ImageType::Sliced;
  panel->color = {0, 1, 0, 1};
  // White text in a strip; a mask cuts a wide green bar to its own width.
  RectTransform* strip = Box(t, {0, 0}, {500, 120});
  auto* label = strip->gameObject()->AddComponent<Label>();
  label->text = "WOBBLE";
  label->fontSize = 90;
  RectTransform* mask = Box(t, {-600, -350}, {100, 100});
  mask->gameObject()->AddComponent<RectMask>();
  Box(&mask->gameObject()->transform(), {0, 0}, {600, 50})->gameObject()->AddComponent<Image>()->color = {
      0, 1, 0, 1};

  app->Step(1 / 60.f);
  ASSERT_TRUE(Shoot());
  ASSERT_EQ(w, 960);
  const int cx = 480, cy = 270;
  ExpectColor(At(cx - 300, cy), 255, 0, 0, 2, "red square");
  ExpectColor(At(cx + 300, cy), (255 + 26) / 2, (255 + 51) / 2, (255 + 102) / 2, 3, "white over blue");
  ExpectColor(At(5, 5), 26, 51, 102, 2, "backdrop");
  ExpectColor(At(cx, cy + 150), 188, 0, 45, 40, "flag's disc");
  ExpectColor(At(cx - 60, cy + 150), 255, 255, 255, 25, "flag's field");
  ExpectColor(At(cx, cy - 150), 0, 255, 0, 2, "panel middle");
  ExpectColor(At(cx - 149, cy - 150 - 49), 26, 51, 102, 3, "panel's rounded corner");
  ExpectColor(At(cx - 300, cy - 175), 0, 255, 0, 2, "masked bar inside");
  ExpectColor(At(cx - 300 + 60, cy - 175), 26, 51, 102, 2, "masked bar outside");
  // The text: bright pixels inside its strip, a good share of it.
  int bright = 0, total = 0;
  for (int y = cy - 25; y < cy + 25; ++y)
    for (int x = cx - 120; x < cx + 120; ++x, ++total) {
      const Rgb c = At(x, y);
      bright += c.r > 200 && c.g > 200 && c.b > 200;
    }
  EXPECT_GT(bright, total / 8);
  EXPECT_LT(bright, total * 3 / 4);
  EXPECT_EQ(UiSystem::drawCallsLastFrame(), 1);
  EXPECT_EQ(Renderer::LastFrame().drawCallsUi, 1);
}

// A camera's picture on the UI: what it sees of its own layer, its see-through background showing what is
// under the image, a part of the picture stretched over a second image, all in the UI's one call; the
// screen's camera leaves that layer alone.
TEST_F(UiGlTest, ARawImageShowsWhatItsCameraDrewInTheSameCall) {
  constexpr int kLayer = 29;
  SceneObject* eye = SceneObject::Create("Screen");
  eye->SetTag("MainCamera");
  auto* screen = eye->AddComponent<Camera>();
  screen->clearFlags = CameraClearFlags::kSolidColor;
  screen->backgroundColor = {0.1f, 0.2f, 0.4f, 1};
  screen->cullingMask = ~(1u << kLayer);
  SceneObject* viewEye = SceneObject::Create("View");
  viewEye->transform().SetPosition({0, 50, 0});
  auto* view = viewEye->AddComponent<Camera>();
  view->targetTexture = std::make_shared<RenderTarget>(64, 32);
  view->cullingMask = 1u << kLayer;
  view->clearFlags = CameraClearFlags::kSolidColor;
  view->backgroundColor = {0, 0, 0, 0};
  // Unlit (no light): each box in its own colour. Green in the middle of the view; red where the screen's
  // camera looks, on the view's layer.
  auto box = [&](Vec3 at, Color c) {
    SceneObject* o = SceneObject::Create("Box");
    o->transform().SetPosition(at);
    o->transform().SetLocalScale(Vec3(1.5f));
    o->SetLayer(kLayer);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = MeshKind::kBox;
    r->color = c;
  };
  box({0, 50, 5}, {0, 1, 0, 1});
  box({0, 0, 5}, {1, 0, 0, 1});

  SceneObject* root = SceneObject::Create("Canvas");
  root->AddComponent<Canvas>();
  Transform* t = &root->transform();
  Box(t, {0, -350}, {200, 100})->gameObject()->AddComponent<Image>()->color = {1, 1, 1, 1};
  auto* whole = Box(t, {-500, 0}, {400, 200})->gameObject()->AddComponent<RawImage>();
  whole->texture = view->targetTexture;
  auto* half = Box(t, {500, 0}, {400, 200})->gameObject()->AddComponent<RawImage>();
  half->texture = view->targetTexture;
  half->uvRect = {0.5f, 0, 0.5f, 1};  // the right half of the picture

  app->Step(1 / 60.f);
  ASSERT_TRUE(Shoot());
  const int cx = 480, cy = 270;
  ExpectColor(At(cx, cy), 26, 51, 102, 2, "the screen's camera skips the view's layer");
  ExpectColor(At(cx - 250, cy), 0, 255, 0, 2, "the middle of the picture");
  ExpectColor(At(cx - 250 - 90, cy), 26, 51, 102, 2, "its see-through background");
  ExpectColor(At(cx + 250 - 95, cy), 0, 255, 0, 2, "the right half starts at the picture's middle");
  ExpectColor(At(cx + 250 + 20, cy), 26, 51, 102, 2, "and goes on past the box");
  ExpectColor(At(cx, cy - 175), 255, 255, 255, 2, "an image beside the pictures");
  EXPECT_TRUE(view->targetTexture->drawn());
  EXPECT_EQ(Renderer::LastFrame().views, 1);
  EXPECT_EQ(Renderer::LastFrame().drawCallsUi, 1);
}

}  // namespace
}  // namespace wobble::ui
