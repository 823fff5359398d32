/*
 * Keeps the state that outlasts single rounds: section level lists, roster, difficulty and the
 * player's country. The constructor builds the lists from the catalogue, then the claimed instance
 * starts a coroutine that turns a web reply into a country index. Building a roster copies that
 * index into the player's entry, so a roster made before the reply arrives keeps the old value.
 * Level draws remember their last index in the preferences to avoid an immediate repeat.
 */
#include "core/level_manager.hpp"

#include <algorithm>
#include <cctype>

#include "core/countries.hpp"
#include "core/prefs_keys.hpp"
#include "platform/math/math.hpp"
#include "platform/net/json_record.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

const std::array<std::string_view, kBotNameCount>& BotNames() {
  // Several names appear twice, which doubles their chance of being drawn. The count must match
  // kBotNameCount, since missing entries would become empty names.
  static constexpr std::array<std::string_view, kBotNameCount> kNames = {
      "bobo",   "mimi",   "zed",    "lulu",     "Max",   "pip",     "tofu",    "kiki",    "noodle", "bean",
      "rex",    "momo",   "sunny",  "pickle",   "Luna",  "taco",    "gizmo",   "bubbles", "ace",    "coco",
      "fizz",   "waffle", "ziggy",  "nacho",    "Leo",   "pebble",  "dash",    "muffin",  "yoyo",   "biscuit",
      "jojo",   "sprout", "turbo",  "peanut",   "Ruby",  "wiggles", "boomer",  "kiwi",    "sushi",  "doodle",
      "zap",    "honey",  "blip",   "mochi",    "Oscar", "jelly",   "rocket",  "pudding", "nana",   "bolt",
      "fluffy", "chip",   "mango",  "squish",   "Nova",  "toast",   "wobbles", "pogo",    "fig",    "bongo",
      "lemon",  "cookie", "sparky", "tiny tim", "Zara",  "bobo",    "mimi",    "pip",     "taco",   "bean",
      "rex",    "kiki",   "noodle", "zed",      "lulu",  "momo",    "dash",    "ace",     "coco",   "fizz",
      "Max",    "tofu",   "sunny",
  };
  return kNames;
}

bool CountryNamesEqual(std::string_view a, std::string_view b) {
  // Returns the next letter or digit in lower case, or -1 at the end. The cast matters because the
  // character functions are undefined for negative char values.
  auto next = [](std::string_view s, size_t& i) -> int {
    while (i < s.size() && !std::isalnum(static_cast<unsigned char>(s[i]))) ++i;
    return i < s.size() ? std::tolower(static_cast<unsigned char>(s[i++])) : -1;
  };
  size_t i = 0, j = 0;
  for (;;) {
    const int ca = next(a, i), cb = next(b, j);
    // The end marker also takes part here, so a prefix is no match: "niger" against "nigeria"
    // compares -1 with 'i'.
    if (ca != cb) return false;
    if (ca < 0) return true;
  }
}

namespace {
// Builds the levels in the order given, taking name, rule text and sprite from the catalogue so
// that they cannot drift from it.
std::vector<LevelType> Section(std::initializer_list<MovementType> types) {
  std::vector<LevelType> out;
  for (MovementType t : types) {
    const CatalogueEntry& e = Catalogue::Of(t);
    LevelType l;
    l.Name = std::string(e.displayName);
    switch (e.rule) {
      case RoundRule::Qualification:
        l.Description = "Reach the finish before the seats run out";
        break;
      case RoundRule::Elimination:
        l.Description = "Don't fall - outlast the others";
        break;
      case RoundRule::Team:
        l.Description = "Outscore red in 3 minutes";
        break;
    }
    l.Type = t;
    l.MapSprite = std::string(e.templateKey);
    out.push_back(std::move(l));
  }
  return out;
}
}  // namespace

LevelManager::LevelManager() {
  using M = MovementType;
  // The three sections together hold each of the sixteen kinds once.
  Section1Levels = Section({M::DoorDash, M::GateCrash, M::FruitsChute, M::FallMountain, M::HitParade,
                            M::DizzyHeights, M::FootBall});
  Section2Levels =
      Section({M::TicToe, M::TheWhirlygig, M::SeeSaw, M::SlimbClimb, M::BlockParty, M::JumpClub});
  Section3Levels = Section({M::HaxMovement, M::JumpShowDown, M::RollOut});
  for (int i = 0; i < kMovementTypeCount; ++i) {
    _A.push_back(i);
    _B.push_back(i);
  }
  _SelectedLevelSequence = _B;
}

void LevelManager::OnEnable() {
  // An instance that fails to claim the singleton stops here, and Start then skips the lookup for
  // it.
  if (!ClaimInstance(this)) return;
  if (geolocationUrl.empty()) geolocationUrl = Settings::Get().geolocationUrl;
}

void LevelManager::Start() {
  if (Instance() != this) return;
  StartCoroutine(CountryLookup());
}

Routine LevelManager::CountryLookup() {
  co_await WaitForNextFrame();
  // The request is a member so that it outlives the suspension below, where the wait condition
  // polls it each time.
  request_ = Http::Get(geolocationUrl);
  co_await WaitUntil([this] { return request_.IsDone(); });
  const HttpResult& result = request_.Result();
  if (!result.ok) {
    Logger::Info("default country");
    PlayerCountryId = -1;
    co_return;
  }
  std::string error;
  auto reply = JsonRecord::Parse(result.body, error);
  if (!reply) {
    Logger::Info("country reply ignored: " + error);
    // Unlike a failed request, an unreadable reply leaves the country index as it was.
    co_return;
  }
  std::string country;
  JsonRecord::ReadField(*reply, "country", country);
  countryNameToCompare = country;
  CompareCountryName();
  co_await WaitForNextFrame();
}

void LevelManager::CompareCountryName() {
  const auto& names = CountryNames();
  for (int i = 0; i < kCountryCount; ++i) {
    if (CountryNamesEqual(names[i], countryNameToCompare)) {
      // The position in the list doubles as the flag index, so the list order must match the flag
      // sheet.
      PlayerCountryId = i;
      return;
    }
  }
  PlayerCountryId = -1;
  Logger::Info("Not Found");
}

// Rebuilds both lists with the player first and then limit bots. The lists share the same objects,
// so a position written through one shows in the other.
void LevelManager::SetUpAllPlayersInfo(int limit) {
  AllPlayersInfo.clear();
  AllTwentyPlayersInfo.clear();
  auto player = std::make_shared<PlayerInfo>();
  player->_Name = Pref::UserName.Get();
  player->_SkinId = Pref::SelectedSkin.Get();
  player->_FlagId = PlayerCountryId;
  player->_Position = 0;
  AllPlayersInfo.push_back(player);
  AllTwentyPlayersInfo.push_back(player);
  // The chance in percent of a bot wearing a low-numbered skin, falling as the player's play count
  // rises: 0 plays give 30, 15 give 15, and from 30 on no roll can pass the test below.
  const float basic = Math::Lerp(30.0f, 0.0f, static_cast<float>(Pref::PlayCounts.Get()) / 30.0f);
  for (int i = 0; i < limit; ++i) {
    auto bot = std::make_shared<PlayerInfo>();
    bot->_Name = std::string(BotNames()[Random::Range(0, kBotNameCount)]);
    const int a = Random::Range(0, 100);
    const int b = Random::Range(0, 100);
    // Low group: 65 in 100 get skin 0, the rest 1 to 5. Otherwise 70 in 100 get 6 to 29, the rest
    // 36 to 44, as the upper bound is exclusive.
    if (basic > static_cast<float>(a))
      bot->_SkinId = b <= 64 ? 0 : Random::Range(1, 6);
    else
      bot->_SkinId = b <= 69 ? Random::Range(6, 30) : Random::Range(36, 45);
    bot->_FlagId = Random::Range(0, kCountryCount);
    bot->_Position = 0;
    AllPlayersInfo.push_back(bot);
    AllTwentyPlayersInfo.push_back(bot);
  }
}

const std::vector<LevelType>& LevelManager::SectionLevels(int section) const {
  return section <= 1 ? Section1Levels : (section == 2 ? Section2Levels : Section3Levels);
}

const LevelType* LevelManager::DrawSectionLevel(int section) {
  const auto& list = SectionLevels(section);
  if (list.empty()) {
    Logger::Info("section " + std::to_string(section) + " has no levels to draw");
    return nullptr;
  }
  const int n = static_cast<int>(list.size());
  int index = Random::Range(0, n);
  // With a single level the redraw loop would never end, so a repeat is allowed then.
  if (Pref::LastLevelLoaded.Exists(section) && n > 1) {
    const int last = Pref::LastLevelLoaded.Get(section);
    while (index == last) index = Random::Range(0, n);
  }
  Pref::LastLevelLoaded.Set(section, index);
  SelectedLevel = list[index].Type;
  // Points into the section's own list, so changing that list invalidates it.
  return &list[index];
}

void LevelManager::AdjustDifficulty(bool won) {
  // Clamping discards the excess: a loss at 10 gives 0, and the next win gives 15.
  DificultyPercentage = Math::Clamp(DificultyPercentage + (won ? 15.0f : -15.0f), 0.0f, 100.0f);
}

void LevelManager::ResetTournament() {
  // Roster, difficulty and the remembered draws are left untouched.
  Results = {0, 0, 0};
  SectionNumber = 1;
  IsTournmentMode = false;
}

WOBBLE_REGISTER_COMPONENT(LevelManager, WOBBLE_FIELD(SectionNumber), WOBBLE_FIELD(IsTournmentMode),
                          WOBBLE_FIELD(levelIndex), WOBBLE_FIELD(DificultyPercentage), WOBBLE_FIELD(_A),
                          WOBBLE_FIELD(_B), WOBBLE_FIELD(_TotalLevels), WOBBLE_FIELD(countryNameToCompare))

}  // namespace wobble
