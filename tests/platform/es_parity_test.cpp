// A round drawn on an OpenGL ES 3.0 context, as a phone draws it, against the same round on desktop GL: the
// game itself is run twice with the same seed (once with --gles) and must draw the same picture with the
// same draw calls. Under SDL's offscreen driver (or a display when there is one); skipped only when the
// desktop run cannot open a window at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_game.hpp"

namespace wobble {
namespace {

struct Drawn {
  bool ran = false;
  nlohmann::json stats;  // the renderer's counters of the last frame
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

class EsParityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Each run says for itself which context it wants.
    if (const char* gl = std::getenv("WOBBLE_GL")) savedGl_ = gl;
    unsetenv("WOBBLE_GL");
    dir_ = std::filesystem::temp_directory_path() / ("wobble-es-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (!savedGl_.empty()) setenv("WOBBLE_GL", savedGl_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }

  // The game's own run of `frames` frames of an autoplayed round, its last frame kept as a picture.
  Drawn Run(const std::string& level, int frames, bool gles) {
    const std::string tag = level + (gles ? "-gles" : "-gl");
    const std::filesystem::path png = dir_ / (tag + ".png"), out = dir_ / (tag + ".txt");
    std::vector<std::string> args{"--level",
                                  level,
                                  "--autoplay",
                                  "--seed",
                                  "11",
                                  "--frames",
                                  std::to_string(frames),
                                  "--window",
                                  "640x360",
                                  "--stats",
                                  "--screenshot",
                                  png.string(),
                                  "--data-dir",
                                  (dir_ / tag).string()};
    if (gles) args.push_back("--gles");
    Drawn d;
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = SpawnGame(args, fd);
    ::close(fd);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return d;
    std::ifstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("{\"draw_calls_world\"", 0) == 0) d.stats = nlohmann::json::parse(line, nullptr, false);
    int channels = 0;
    unsigned char* data = stbi_load(png.c_str(), &d.width, &d.height, &channels, 4);
    if (data) {
      d.rgba.assign(data, data + static_cast<size_t>(d.width) * d.height * 4);
      stbi_image_free(data);
    }
    d.ran = d.stats.is_object() && !d.rgba.empty();
    return d;
  }

 private:
  std::string savedGl_;
  std::filesystem::path dir_;
};

// Frames into the count-in, and into play with the characters running, their particles and the touch
// controls on screen. The door round replays exactly from its seed run after run; the hexagon round does not
// yet (two desktop runs already differ), so it cannot be compared this way.
struct Moment {
  const char* level;
  int frames;
  friend void PrintTo(const Moment& m, std::ostream* os) { *os << m.level << " at frame " << m.frames; }
};

class EsParityMoments : public EsParityTest, public ::testing::WithParamInterface<Moment> {};

TEST_P(EsParityMoments, SamePictureAndDrawCallsOnBothContexts) {
  const Moment m = GetParam();
  const Drawn gl = Run(m.level, m.frames, false);
  if (!gl.ran) GTEST_SKIP() << "the game could not draw in a window here";
  const Drawn es = Run(m.level, m.frames, true);
  ASSERT_TRUE(es.ran) << "the game did not draw on an ES 3 context";
  if (gl.stats["gles"].get<bool>()) GTEST_SKIP() << "a build against the ES 3 headers has no desktop GL";
  EXPECT_TRUE(es.stats["gles"].get<bool>()) << "--gles must give an ES context";
  ASSERT_TRUE(gl.stats["drawn"].get<bool>());
  for (const char* counter :
       {"draw_calls_world", "draw_calls_ui", "batches", "instances", "shadow_casters", "particles", "msaa"})
    EXPECT_EQ(gl.stats[counter], es.stats[counter]) << counter;
  EXPECT_GT(gl.stats["draw_calls_world"].get<int>(), 3) << "a frame with a course in it";

  ASSERT_EQ(es.width, gl.width);
  ASSERT_EQ(es.height, gl.height);
  // The pixel tests' tolerance: a channel within 8 of the other, all but a sliver of the picture.
  size_t off = 0;
  for (size_t i = 0; i < gl.rgba.size(); ++i) off += std::abs(gl.rgba[i] - es.rgba[i]) > 8;
  EXPECT_LT(static_cast<double>(off) / static_cast<double>(gl.rgba.size()), 0.002)
      << off << " channel values differ";
}

INSTANTIATE_TEST_SUITE_P(Rounds, EsParityMoments,
                         ::testing::Values(Moment{"DoorDash-Level", 40}, Moment{"DoorDash-Level", 330}),
                         [](const auto& info) {
                           return std::string(info.param.level).substr(0, 4) +
                                  std::to_string(info.param.frames);
                         });

}  // namespace
}  // namespace wobble
