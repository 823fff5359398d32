// What a player sees of the house video, drawn for real (Mesa's llvmpipe through SDL's offscreen driver, or
// the X server under xvfb-run): the full-screen card 6 s in, with its close button up, on a 16:9 phone in
// landscape and on a wider one. Skipped only when no GL context can be made at all. Set
// WOBBLE_SCREENSHOT_DIR to keep the pictures (house_video.png, house_video_wide.png).
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.hpp"

#include "ads/house_video.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/runtime/time.hpp"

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

class HouseVideoScreenshotTest : public GameTest {
 protected:
  void SetUp() override {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GameTest::SetUp();
  }
  void TearDown() override {
    window.reset();
    GameTest::TearDown();
  }
  bool Open(int width, int height) {
    window = Window::Create({.width = width, .height = height, .vsync = false});
    return window != nullptr;
  }
  Picture Shot(const std::string& name) {
    const char* keep = std::getenv("WOBBLE_SCREENSHOT_DIR");
    // Not kept: a name of this run's own, so a picture kept earlier under the plain name stays.
    const std::filesystem::path path =
        keep ? std::filesystem::path(keep) / name
             : std::filesystem::temp_directory_path() / ("wobble-" + std::to_string(getpid()) + "-" + name);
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
  // The card 6 s in, as the ads show it: game time stopped.
  HouseVideoCard& CardAtSixSeconds() {
    Time::SetTimeScale(0);
    HouseVideoCard* card = HouseVideoCard::Create({}, {});
    while (card->elapsed() < 6.2f) Frames(1);
    return *card;
  }
  std::unique_ptr<Window> window;
};

TEST_F(HouseVideoScreenshotTest, TheCardFillsAPhoneScreenWithItsRoundCountdownAndCloseButton) {
  if (!Open(1280, 720)) GTEST_SKIP() << "no GL context";
  HouseVideoCard& card = CardAtSixSeconds();
  ASSERT_TRUE(card.closeShown());
  const Picture p = Shot("house_video.png");
  ASSERT_EQ(p.width, 1280);
  EXPECT_GT(p.Share(0.0f, 0.3f, 0.12f, 0.42f, 107, 184, 255, 50), 0.3) << "sky at the left edge";
  EXPECT_GT(p.Share(0.0f, 0.9f, 1.0f, 0.93f, 140, 107, 245, 50), 0.4) << "the floor along the bottom";
  EXPECT_GT(p.Share(0.3f, 0.02f, 0.7f, 0.16f, 255, 199, 41), 0.03) << "the round's name in yellow";
  EXPECT_GT(p.Share(0.03f, 0.05f, 0.23f, 0.12f, 255, 255, 255, 30), 0.05) << "the countdown in white";
  EXPECT_GT(p.Share(0.92f, 0.03f, 0.99f, 0.16f, 255, 97, 148, 50), 0.2) << "the pink close button";

  while (!card.earned()) Frames(1, 0.25f);
  Frames(1);
  const Picture end = Shot("house_video_end.png");
  EXPECT_GT(end.Share(0.03f, 0.05f, 0.23f, 0.12f, 140, 255, 140, 40), 0.05) << "REWARD EARNED! in green";
  EXPECT_LT(end.Share(0.0f, 0.03f, 0.025f, 0.14f, 140, 255, 140, 40), 0.01) << "inside its panel";
}

TEST_F(HouseVideoScreenshotTest, OnAWiderPhoneTheCornersStayInTheCorners) {
  if (!Open(1560, 720)) GTEST_SKIP() << "no GL context";
  CardAtSixSeconds();
  const Picture p = Shot("house_video_wide.png");
  ASSERT_EQ(p.width, 1560);
  EXPECT_GT(p.Share(0.0f, 0.9f, 1.0f, 0.93f, 140, 107, 245, 50), 0.4) << "the floor reaches both edges";
  EXPECT_GT(p.Share(0.93f, 0.03f, 0.99f, 0.16f, 255, 97, 148, 50), 0.2) << "the close button top right";
  EXPECT_GT(p.Share(0.02f, 0.05f, 0.19f, 0.12f, 255, 255, 255, 30), 0.05) << "the countdown top left";
}

}  // namespace
}  // namespace wobble
