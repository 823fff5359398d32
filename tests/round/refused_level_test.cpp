// A level template holding numbers out of their range is refused with one line naming the field, and the
// round goes back to the menu as it does for a key that loads nothing. Numbers the game gives a rule for
// any value (the kind of round) still load.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/level.hpp"
#include "game_fixture.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_loader.hpp"
#include "round/game_controller.hpp"
#include "round/gameplay_scene.hpp"

namespace wobble {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kLevel = "DoorDash-Level";

// The shipped assets through a folder of links, with the door round's template replaced by an edited copy,
// for as long as it lives.
class AssetsWithEditedLevel {
 public:
  explicit AssetsWithEditedLevel(const std::function<void(json&)>& edit) : before_(Paths::AssetsDir()) {
    dir_ = fs::path(::testing::TempDir()) / ("wobble-edited-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "templates");
    for (const auto& e : fs::directory_iterator(before_))
      if (e.path().filename() != "templates")
        fs::create_directory_symlink(e.path(), dir_ / e.path().filename());
    const std::string edited = std::string(kLevel) + ".json";
    for (const auto& e : fs::directory_iterator(before_ / "templates"))
      if (e.path().filename() != edited)
        fs::create_symlink(e.path(), dir_ / "templates" / e.path().filename());
    json level = json::parse(std::ifstream(before_ / "templates" / edited));
    edit(level);
    std::ofstream(dir_ / "templates" / edited) << level.dump();
    Templates::ClearCache();
    Paths::SetAssetsDir(dir_);
  }
  ~AssetsWithEditedLevel() {
    Paths::SetAssetsDir(before_);
    Templates::ClearCache();
    fs::remove_all(dir_);
  }

 private:
  fs::path before_, dir_;
};

json& LevelFields(json& level) {
  for (json& c : level["components"])
    if (c["type"] == "Level") return c["fields"];
  throw std::runtime_error("no Level component");
}

struct RefusedCase {
  const char* name;
  std::function<void(json&)> edit;
  std::string line;  // after "<file>: "
};

class RefusedLevelTest : public GameTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedLevelTest, IsNamedInOneLineAndTheRoundGoesBackToTheMenu) {
  const AssetsWithEditedLevel assets(GetParam().edit);
  Logger::ClearCapture();
  PlayLevelDirectly(kLevel);
  SceneManager::LoadScene("_GamePlay");
  ASSERT_TRUE(StepUntil([] { return SceneManager::GetActiveScene().name() == "_MainMenu"; }));
  EXPECT_EQ(LoadedRound(), nullptr);
  const std::string line = std::string(kLevel) + ".json: " + GetParam().line;
  EXPECT_TRUE(Logger::CapturedContains(line)) << line;
  EXPECT_TRUE(Logger::CapturedContains("no level template for key \"" + std::string(kLevel) + "\""));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedLevelTest,
    ::testing::Values(
        RefusedCase{"NegativeSeats", [](json& l) { LevelFields(l)["_NormalQualificationSeats"] = -3; },
                    "DoorDash-Level: Level._NormalQualificationSeats: -3 is outside 0..20"},
        RefusedCase{"SeatsPastTheIntRange",
                    [](json& l) { LevelFields(l)["_QualificationSeats"] = 2147483648LL; },
                    "DoorDash-Level: Level._QualificationSeats: 2147483648 is outside 0..20"},
        RefusedCase{"CameraPastTheIntRange", [](json& l) { LevelFields(l)["_CamNumber"] = 2147483648LL; },
                    "DoorDash-Level: Level._CamNumber: 2147483648 is out of range for int"},
        RefusedCase{"SpeedPastItsRange", [](json& l) { LevelFields(l)["PlayerSpeed"] = 1e39; },
                    "DoorDash-Level: Level.PlayerSpeed: 1e+39 is outside 0..100"},
        RefusedCase{"HeightPastTheFloatRange", [](json& l) { LevelFields(l)["CameraFallMinY"] = -1e39; },
                    "DoorDash-Level: Level.CameraFallMinY: -1e+39 is not a finite float"},
        RefusedCase{"PositionPastTheFloatRange",
                    [](json& l) {
                      l["children"][0]["position"] = {0, 1e39, 0};
                    },
                    "DoorDash-Level/Spawns: position: [1]: 1e+39 is not a finite float"},
        RefusedCase{"FlatScale",
                    [](json& l) {
                      l["children"][1]["scale"] = {1, 0, 1};
                    },
                    "DoorDash-Level/Floor: scale: 0.0 is too close to 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The kind of round is read for any number: outside the sixteen kinds the bots' steering does nothing,
// and the round still plays.
TEST_F(GameTest, ALevelOfAnUnknownKindLoadsAndPlays) {
  const AssetsWithEditedLevel assets([](json& l) { LevelFields(l)["_Type"] = 99; });
  GameController& gc = LoadLevel(kLevel);
  ASSERT_NE(gc._CurrentLevel, nullptr);
  EXPECT_EQ(static_cast<int>(gc._CurrentLevel->_Type), 99);
  Seconds(5);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "_GamePlay");
}

}  // namespace
}  // namespace wobble
