#pragma once
// Pictures drawn for real (Mesa's llvmpipe through SDL's offscreen driver, or the X server under xvfb-run)
// and read back. Tests skip only when no GL context can be made at all. Set WOBBLE_SCREENSHOT_DIR to keep
// the pictures under their plain names.
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.hpp"

namespace wobble {

class Window;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  // Share of pixels in the rectangle (fractions of the picture, origin top-left) close to the colour.
  double Share(float x0, float y0, float x1, float y1, int r, int g, int b, int tolerance = 40) const;
};

class ScreenshotTest : public GameTest {
 protected:
  ScreenshotTest();
  ~ScreenshotTest() override;
  void SetUp() override;
  void TearDown() override;
  // A window of this size; false when no GL context can be made.
  bool Open(int width, int height);
  // The next frame, written and read back. Not kept, it goes under a name of this run's own, so a picture
  // kept earlier under the plain name stays.
  Picture Shot(const std::string& name);

  std::unique_ptr<Window> window;
};

}  // namespace wobble
