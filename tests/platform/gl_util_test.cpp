// The shared shader helper, against a real GL context (llvmpipe under Xvfb or SDL's offscreen driver):
// a good pair links, and each way of failing gives 0 and one log line that says where it failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/render/gl_backend.hpp"
#include "platform/render/gl_util.hpp"
#include "platform/render/window.hpp"
#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
out vec3 vColor;
void main() {
  vColor = aPosition;
  gl_Position = vec4(aPosition, 1.0);
}
)";
constexpr const char* kFragment = R"(
in vec3 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vec4(vColor, 1.0);
}
)";
constexpr const char* kBrokenVertex = R"(
void main() {
  gl_Position = vec4(missing, 1.0);
}
)";
constexpr const char* kBrokenFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vec4(1.0) +;
}
)";
// Compiles alone, but takes as a vec2 what the vertex stage writes as a vec3: only linking can tell.
constexpr const char* kMismatchedFragment = R"(
in vec2 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vec4(vColor, 0.0, 1.0);
}
)";

class GlUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Logger::SetEcho(false);
    window = Window::Create({.width = 64, .height = 64, .vsync = false});
    if (!window) {
      Logger::SetEcho(true);
      GTEST_SKIP() << "no GL context";
    }
    header = window->backend().shaderHeader();
    Logger::ClearCapture();
  }
  void TearDown() override {
    window.reset();
    Logger::SetEcho(true);
  }

  std::unique_ptr<Window> window;
  std::string header;
};

TEST_F(GlUtilTest, AGoodPairLinksWithoutALogLine) {
  EXPECT_NE(gl::MakeProgram("test", "plain", header + kVertex, header + kFragment), 0u);
  EXPECT_TRUE(Logger::Captured().empty());
}

struct Failure {
  const char* label;
  const char* vertex;
  const char* fragment;
  const char* line;  // the start of the one line logged
};
void PrintTo(const Failure& f, std::ostream* os) {
  *os << f.label;
}

class GlUtilFailureTest : public GlUtilTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(GlUtilFailureTest, GivesZeroAndOneLineNamingTheStage) {
  const Failure& f = GetParam();
  EXPECT_EQ(gl::MakeProgram("test", "broken", header + f.vertex, header + f.fragment), 0u);
  const std::vector<std::string> lines = Logger::Captured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(f.line, 0), 0u) << lines[0];
  EXPECT_GT(lines[0].size(), std::string(f.line).size()) << "GL's own message is missing";
  EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Stages, GlUtilFailureTest,
    ::testing::Values(
        Failure{"vertex", kBrokenVertex, kFragment, "test: shader broken (vertex) did not compile: "},
        Failure{"fragment", kVertex, kBrokenFragment, "test: shader broken (fragment) did not compile: "},
        Failure{"link", kVertex, kMismatchedFragment, "test: program broken did not link: "}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace wobble
