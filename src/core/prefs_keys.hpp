#pragma once
// Every key the game keeps in the preference store, with the default its readers assume. Readers go through
// these constants, so no reader invents a default of its own.
#include <string>
#include <string_view>

namespace wobble {

struct IntPref {
  std::string_view key;
  int defaultValue;
  int Get() const;
  int Get(int otherDefault) const;  // the few readers that assume another default
  void Set(int value) const;
  bool Exists() const;
  void Add(int delta) const { Set(Get() + delta); }
};

struct FloatPref {
  std::string_view key;
  float defaultValue;
  float Get() const;
  void Set(float value) const;
  bool Exists() const;
};

struct StringPref {
  std::string_view key;
  std::string_view defaultValue;
  std::string Get() const;
  void Set(std::string_view value) const;
  bool Exists() const;
};

// "Skins" + 36 is "Skins36": the prefix already carries any separator.
struct IntPrefFamily {
  std::string_view prefix;
  int defaultValue;
  std::string Key(int index) const { return std::string(prefix) + std::to_string(index); }
  std::string Key(std::string_view suffix) const { return std::string(prefix) + std::string(suffix); }
  int Get(int index) const;
  void Set(int index, int value) const;
  bool Exists(int index) const;
};

namespace Pref {
// Currencies and experience.
inline constexpr IntPref TotalCoins{"TotalCoins", 0};
inline constexpr IntPref TotalCrowns{"TotalCrowns", 0};
inline constexpr IntPref TotalXp{"TotalXp", 0};

// Identity and current selection.
inline constexpr StringPref UserName{"UserName", "YOU"};
inline constexpr IntPref SelectedSkin{"SelectedSkin", 0};
inline constexpr IntPref SelectedTrail{"SelectedTrail", 0};
// The shop reads 0 when absent; the results podium reads kSelectedDancePodiumDefault.
inline constexpr IntPref SelectedDance{"SelectedDance", 0};
inline constexpr int kSelectedDancePodiumDefault = 1;

// Ownership: grants and first-opening marks. Every item is owned whatever these hold.
inline constexpr IntPrefFamily Skins{"Skins", 0};
inline constexpr IntPrefFamily TriedSkins{"TriedSkins", 0};
inline constexpr IntPrefFamily Trail{"Trail", 0};
inline constexpr IntPrefFamily Dance{"Dance", 0};

// Normal-mode level progress.
inline constexpr IntPrefFamily Level{"Level", 0};                    // by key index
inline constexpr IntPrefFamily LevelCompleted{"LevelCompleted", 0};  // by position + 1
inline constexpr IntPrefFamily LevelStarted{"LevelStarted", 0};      // by position + 1
inline constexpr StringPref LevelOderString{"LevelOderString", "b"};
inline constexpr IntPref IsBattelRoyleOn{"IsBattelRoyleOn", 0};
inline constexpr IntPref SpecialLevelWins{"SpecialLevelWins", 0};
inline constexpr IntPref StartShowingAds{"StartShowingAds", 0};
inline constexpr IntPref PlayCounts{"PlayCounts", 0};
inline constexpr IntPref PlayerLevelNum{"PlayerLevelNum", 1};  // nothing writes it

// Tournament: index, in the section's list, of the level last drawn for sections 1..3.
inline constexpr IntPrefFamily LastLevelLoaded{"LastLevelLoaded", 0};

// Pass track and daily reward.
inline constexpr IntPrefFamily AdSeenRpBox{"AdSeenRpBox_", 0};
inline constexpr IntPref DailyRewardDay{"DailyRewardDay", 1};
// Absent means "now": the first availability test writes the current time.
inline constexpr StringPref DailyRewardTime{"DailyRewardTime", ""};

// Settings.
inline constexpr IntPref SoundOn{"SoundOn", 1};  // 1 on, 2 off
inline constexpr int kSoundOnIconsDefault = 0;   // the settings icons' reader: 0 leaves the icon as placed
inline constexpr IntPref IsVibrationOn{"IsVibrationOn", 1};
inline constexpr FloatPref GraphicsQualityValue{"GraphicsQualityValue", 0.5f};

// One-time markers.
inline constexpr IntPref TutorialShown{"TutorialShown", 0};
inline constexpr IntPref PlayBtnPress{"PlayBtnPress", 0};
inline constexpr IntPref SplashScreenView{"SplashScreenView", 0};
inline constexpr IntPref LevelAbTested{"LevelAbTested", 0};  // presence matters
inline constexpr IntPref NotifAuthRequested{"NotifAuthRequested", 0};
inline constexpr IntPref IsReviewed{"IsReviewed", 0};
inline constexpr IntPref FbRewarded{"FbRewarded", 0};
inline constexpr IntPref InstaRewarded{"InstaRewarded", 0};
// Flags of the once-only design events: analytics level name + "Start", level name + "Complete".
inline std::string LevelStartSentKey(std::string_view levelName) {
  return std::string(levelName) + "Start";
}
inline std::string LevelCompleteSentKey(std::string_view levelName) {
  return std::string(levelName) + "Complete";
}

// Written by the older country component only; nothing reads them.
inline constexpr IntPref CountriesIndexes{"CountriesIndexes", 0};
inline constexpr IntPref CountryIconSaved{"CountryIconSaved", 0};
inline constexpr IntPref CountryIconSet{"CountryIconSet", 0};
}  // namespace Pref

}  // namespace wobble
