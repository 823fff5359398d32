#pragma once
// The run-time state that lives for the whole process: the mode being played, the tournament section and
// results, the roster of player and bots, the adaptive difficulty and the player's country.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue.hpp"
#include "platform/net/http.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

// One character of the roster, shared between the roster lists and that character's name tag.
struct PlayerInfo {
  std::string _Name;
  int _SkinId = 0;
  int _FlagId = -1;   // index into the country list and flag sheet; -1 = no country found
  int _Position = 0;  // 1 = best; 0 = not yet placed
};
using PlayerInfoRef = std::shared_ptr<PlayerInfo>;

// One level a tournament section may draw.
struct LevelType {
  std::string Name = "LevelName";
  std::string Description = "Play And Qualify to advance";
  MovementType Type = MovementType::DoorDash;
  std::string MapSprite;  // sprite name
};

constexpr int kBotNameCount = 83;
const std::array<std::string_view, kBotNameCount>& BotNames();

class LevelManager : public Component, public ProcessSingleton<LevelManager> {
 public:
  LevelManager();

  std::vector<LevelType> Section1Levels, Section2Levels, Section3Levels;
  int SectionNumber = 1;  // 1..3; 4 once the final is won
  MovementType SelectedLevel = MovementType::HaxMovement;
  std::array<int, 3> Results = {0, 0, 0};  // per section: 0 not played, 1 won, -1 lost
  bool IsTournmentMode = false;
  int levelIndex = 0;
  bool IsSpecialLevel = false;
  int PlayerCountryId = -1;
  std::vector<PlayerInfoRef> AllPlayersInfo;
  std::vector<PlayerInfoRef> AllTwentyPlayersInfo;
  int CurrentPositionNumber = 0;
  bool LevelContinued = false;
  float DificultyPercentage = 100;
  bool IsCharecterTryingOnce = false;
  int OriginalSelectedCharecter = 0;
  std::vector<int> _A, _B;
  std::vector<int> _SelectedLevelSequence;
  int _TotalLevels = 16;
  std::string countryNameToCompare = "pakistan";
  // Where the country lookup asks; the settings' value unless a test points it elsewhere.
  std::string geolocationUrl;

  static LevelManager* Instance() { return ProcessSingleton<LevelManager>::Instance(); }

  void OnEnable() override;
  void Start() override;

  void CompareCountryName();
  void SetUpAllPlayersInfo(int limit);
  // Draws the level of tournament section s (1..3), avoiding the one drawn last time; sets SelectedLevel.
  // Returns null (with one log line) when the section has no levels.
  const LevelType* DrawSectionLevel(int section);
  const std::vector<LevelType>& SectionLevels(int section) const;
  // The roster's adaptive difficulty after a won (+15) or lost (-15) round, clamped to 0..100.
  void AdjustDifficulty(bool won);
  // Back to normal mode, section 1, no results: paths that leave a tournament for the menu.
  void ResetTournament();

  // The lookup routine run once per launch.
  Routine CountryLookup();

 private:
  HttpRequest request_;
};

// Case and symbols ignored, culture-invariant: "United States" and "united-states" are equal.
bool CountryNamesEqual(std::string_view a, std::string_view b);

}  // namespace wobble
