// What a player sees of a round, drawn for real (Mesa's llvmpipe through SDL's offscreen driver): the
// count-in over the course and the win screen. Skipped only when no GL context can be made at all. Set
// WOBBLE_SCREENSHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game_fixture.hpp"

#include "characters/velk_controller.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  // Share of pixels in the rectangle (fractions of the picture, origin top-left) close to the colour.
  double Share(float x0, float y0, float x1, float y1, int r, int g, int b, int tolerance = 40) const {
    int hits = 0, total = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
      for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x, ++total) {
        const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        if (std::abs(p[0] - r) < tolerance && std::abs(p[1] - g) < tolerance &&
            std::abs(p[2] - b) < tolerance)
          ++hits;
      }
    return total ? static_cast<double>(hits) / total : 0;
  }
};

class RoundScreenshotTest : public GameTest {
 protected:
  RoundScreenshotTest() { randomSeed = 7; }
  void SetUp() override {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GameTest::SetUp();
    window = Window::Create({.width = 640, .height = 360, .vsync = false});
    if (!window) GTEST_SKIP() << "no GL context";
  }
  void TearDown() override {
    window.reset();
    GameTest::TearDown();
  }
  Picture Shot(const std::string& name) {
    const char* keep = std::getenv("WOBBLE_SCREENSHOT_DIR");
    const std::filesystem::path path =
        std::filesystem::path(keep ? keep : std::filesystem::temp_directory_path().string()) / name;
    bool written = false;
    Screenshot::Request(path.string(), [&](bool ok) { written = ok; });
    Frames(1);
    EXPECT_TRUE(written) << path;
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &p.width, &p.height, &channels, 4);
    if (data) {
      p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
      stbi_image_free(data);
    }
    if (!keep) std::filesystem::remove(path);
    return p;
  }
  std::unique_ptr<Window> window;
};

TEST_F(RoundScreenshotTest, CountInOverTheCourseThenTheWinScreen) {
  GameController* gc = &LoadLevel("Test-Level");
  gc->StartCounting();
  Frames(20);
  Picture countIn = Shot("round-count-in.png");
  ASSERT_EQ(countIn.width, 640);
  // The big yellow number in the middle, the green course below it.
  EXPECT_GT(countIn.Share(0.4f, 0.15f, 0.6f, 0.55f, 255, 199, 41), 0.01);
  EXPECT_GT(countIn.Share(0.0f, 0.6f, 1.0f, 1.0f, 143, 209, 79, 60), 0.2);

  Frames(150);  // play has started
  ASSERT_TRUE(gc->IsGameStarted);
  gc->_Player->Velk_Parts.clear();
  gc->_Player->COMP->SetPosition(Vec3(0, 1, 61));
  Frames(30);
  ASSERT_TRUE(gc->IsGameComplete);
  Picture win = Shot("round-win.png");
  EXPECT_GT(win.Share(0.2f, 0.2f, 0.8f, 0.45f, 255, 199, 41), 0.05) << "QUALIFIED! in yellow";
  EXPECT_GT(win.Share(0.3f, 0.55f, 0.7f, 0.75f, 89, 209, 92, 50), 0.05) << "the green Continue button";
}

}  // namespace
}  // namespace wobble
