/*
 * Opens a real window, draws one frame through it, reads the saved image back as RGBA bytes and
 * measures how much of an area has a given colour. A test calls Open first, then Shot, then Share
 * on the returned picture. The window lives in the fixture until TearDown.
 */
#include "screenshot_fixture.hpp"

#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"

namespace wobble {

double Picture::Share(float x0, float y0, float x1, float y1, int r, int g, int b, int tolerance) const {
  int hits = 0, total = 0;
  for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
    for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x, ++total) {
      const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (std::abs(p[0] - r) < tolerance && std::abs(p[1] - g) < tolerance && std::abs(p[2] - b) < tolerance)
        ++hits;
    }
  return total ? static_cast<double>(hits) / total : 0;
}

ScreenshotTest::ScreenshotTest() = default;
// Defined here, where Window is a complete type, as the unique_ptr must be able to delete it.
ScreenshotTest::~ScreenshotTest() = default;

void ScreenshotTest::SetUp() {
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  GameTest::SetUp();
}

void ScreenshotTest::TearDown() {
  window.reset();
  GameTest::TearDown();
}

bool ScreenshotTest::Open(int width, int height) {
  window = Window::Create({.width = width, .height = height, .vsync = false});
  // The second run of these tests draws on ES 3, as a phone does: its pictures must really come from there.
  const char* gl = std::getenv("WOBBLE_GL");
  if (window && gl && std::string(gl) == "gles") {
    EXPECT_TRUE(window->isGles()) << window->glVersion();
  }
  return window != nullptr;
}

Picture ScreenshotTest::Shot(const std::string& name) {
  const char* keep = std::getenv("WOBBLE_SCREENSHOT_DIR");
  const std::filesystem::path path =
      keep ? std::filesystem::path(keep) / name
           : std::filesystem::temp_directory_path() / ("wobble-" + std::to_string(getpid()) + "-" + name);
  bool written = false;
  // The callback writes to a local, so the frame below must run it before this method returns.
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

}  // namespace wobble
