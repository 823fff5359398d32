// The main menu on the virtual clock: its entry in each tournament state, the crown a tournament costs and
// the video that gives one, the held load that waits for the tap, the map's crowns, the XP labels and the
// player's name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game_fixture.hpp"

#include "ads/ads_manager.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "devtools/ui_taps.hpp"
#include "flow/transition_canvas.hpp"
#include "menu/main_menu_controller.hpp"
#include "menu/menu_rules.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rich_text.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/text_field.hpp"

namespace wobble {
namespace {

// Enters the main menu scene on a chosen tournament state and stored preferences, then drives it
// by controller calls or taps and checks panels, labels, preferences and the active scene. Enter
// prepares the overlay and the level manager before it changes the scene, because the menu acts on
// their state as it starts; preferences a test wants seen at entry must likewise be set first. The
// scripted video provider stays in the fixture, so a test can change its script and count its
// events. TearDown resets what outlives a test: the overlay, the provider, the platform and the
// time scale.
class MainMenuTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    videos = std::make_shared<ScriptedRewardedVideo>();  // loads at once, every show earns
    // Installed after the base set-up and before a menu exists, so the rewarded videos of the test
    // come from this script.
    RewardedVideo::SetProvider(videos);
  }
  void TearDown() override {
    // Destroyed on the spot, since no further frame of this test would carry out a delayed
    // destruction.
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    RewardedVideo::SetProvider(nullptr);
    RunningPlatform::Reset();
    // A test that stops in the middle of a video could leave time paused for the next one.
    Time::SetTimeScale(1);
    GameTest::TearDown();
  }
  // The menu entered with the tournament state a round would have left.
  MainMenuController& Enter(bool tournament = false, int section = 1) {
    EnsureTransitionCanvas();
    LevelManager& lm = IdleLevelManager(100, tournament);
    // Section and tournament flag must be in place before the scene change, as the menu decides on
    // entry whether to go on with a tournament.
    lm.SectionNumber = section;
    ChangeScene("_MainMenu");  // under the overlay's cover, as a round's end leaves it
    // The result is not looked at here: after a timeout the instance is still null and the throw
    // below reports it.
    StepUntil([] { return MainMenuController::Instance() != nullptr; }, 600);
    Frames(2);
    MainMenuController* mc = MainMenuController::Instance();
    if (!mc) throw std::runtime_error("no MainMenuController in _MainMenu");
    return *mc;
  }
  // An unset reference or one to a destroyed object counts as not shown, and so does an object
  // under an inactive parent.
  static bool Shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }
  static std::string Active() { return SceneManager::GetActiveScene().name(); }

  std::shared_ptr<ScriptedRewardedVideo> videos;
};

// One state at entry and what should come of it. The crown counts are those stored before the menu
// opens and right after.
struct EntryCase {
  const char* name;
  bool tournament;
  int section;
  int crowns;
  int crownsAfter;
  bool waitsForTap;  // a round is prepared and the tap-to-start panel comes
  bool noCrownsPanel;
};

class MenuEntryTest : public MainMenuTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(MenuEntryTest, GoesOnAsTheTournamentStateSays) {
  const EntryCase& c = GetParam();
  Pref::TotalCrowns.Set(c.crowns);
  MainMenuController& mc = Enter(c.tournament, c.section);
  // Checked before the long wait, so the crown has to be taken during entry and not at the tap.
  EXPECT_EQ(Pref::TotalCrowns.Get(), c.crownsAfter);
  EXPECT_EQ(Shown(mc.CrownRewardPanel), c.noCrownsPanel);
  // Nine seconds leave time for the overlay to clear and the coming round to be revealed.
  Seconds(9);
  ASSERT_EQ(Shown(mc.TapToStartPanel), c.waitsForTap);
  EXPECT_EQ(Active(), "_MainMenu") << "nothing leaves before the tap";
  // Without a prepared round there is no load to hold, so the remaining checks do not apply.
  if (!c.waitsForTap) {
    EXPECT_TRUE(Shown(mc.Screens[0])) << "the map stays";
    EXPECT_FALSE(mc.heldLoad());
    return;
  }
  LevelManager& lm = *LevelManager::Instance();
  EXPECT_TRUE(lm.IsTournmentMode);
  EXPECT_FALSE(lm.IsSpecialLevel);
  const auto& list = lm.SectionLevels(c.section);
  ASSERT_FALSE(list.empty());
  // The stored value is an index into the section's own level list, so the label must carry the
  // name found at that place.
  EXPECT_EQ(mc.LevelNameText->text, list[Pref::LastLevelLoaded.Get(c.section)].Name) << "the round revealed";
  ASSERT_TRUE(mc.heldLoad());
  // The load exists but may not finish yet; the scene changes after the tap further down.
  EXPECT_FALSE(mc.heldLoad()->isDone()) << "the load is held back";
  // A player's tap, through whatever covers the screen.
  ui::Button* tap = ShownButton(Find("TapToStart"));
  ASSERT_NE(tap, nullptr);
  Tap(*tap);
  EXPECT_TRUE(mc.IsLoadGamePlay) << "the tap reached the panel";
  ASSERT_TRUE(StepUntil([] { return Active() == "_GamePlay"; }, 300));
}

// Entering section 1 with a tournament on costs a crown: 3 become 2, and with 0 the panel for
// missing crowns comes instead of a round. Sections 2 and 3 go on with all 3 crowns kept.
INSTANTIATE_TEST_SUITE_P(States, MenuEntryTest,
                         ::testing::Values(EntryCase{"NoTournament", false, 1, 3, 3, false, false},
                                           EntryCase{"AfterALostOne", true, 1, 3, 2, true, false},
                                           EntryCase{"AfterALostOneWithoutCrowns", true, 1, 0, 0, false,
                                                     true},
                                           EntryCase{"SectionTwo", true, 2, 3, 3, true, false},
                                           EntryCase{"SectionThree", true, 3, 3, 3, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, WithoutCrownsTheVideoGivesOneAndTheTournamentThenCostsIt) {
  Pref::TotalCrowns.Set(0);
  MainMenuController& mc = Enter();
  // The video must be ready before its button is pressed, and getting it ready takes some frames.
  ASSERT_TRUE(
      StepUntil([] { return AdsManager::Instance() && AdsManager::Instance()->IsRewardedAvailableToShow; }));
  // With no crown the press opens the panel and starts nothing.
  mc.TournamentPlayClicked(0);
  EXPECT_TRUE(Shown(mc.CrownRewardPanel));
  EXPECT_FALSE(mc.IsStartingTournment);
  mc.GetCrownVideoClicked();
  // The crown comes some frames after the press, as the video has to run to its end first.
  ASSERT_TRUE(StepUntil([] { return Pref::TotalCrowns.Get() == 1; }, 600));
  EXPECT_FALSE(Shown(mc.CrownRewardPanel));
  EXPECT_EQ(mc.CrownCount[0]->text, "1");
  // The same press now spends the crown at once, 1 to 0, with no frame in between.
  mc.TournamentPlayClicked(0);
  EXPECT_EQ(Pref::TotalCrowns.Get(), 0);
  EXPECT_TRUE(mc.IsStartingTournment);
  mc.PlayNormalLevel(0);
  EXPECT_FALSE(mc.LevelSelected) << "a map tap during the crown's flight does nothing";
}

// The menu's three video buttons: watched to the end each pays its own reward once; closed early, none.
struct VideoButtonCase {
  const char* name;
  // A pointer to the handler lets one test body serve the three buttons.
  void (MainMenuController::*press)();
  bool watched;
  int crowns;         // added
  bool unlocksNext;   // the first level not won yet counts as won
  bool tournamentOn;  // the tournament unlocked
};

class MenuVideoTest : public MainMenuTest, public ::testing::WithParamInterface<VideoButtonCase> {};

TEST_P(MenuVideoTest, PaysItsRewardOnlyForAWatchedVideo) {
  const VideoButtonCase& c = GetParam();
  // This script goes from opened to closed with no earned event between, which is how a video
  // closed early looks to the game.
  if (!c.watched) videos->ShowAs({{.event = RewardedEvent::Opened}, {.event = RewardedEvent::Closed}});
  Pref::TotalCrowns.Set(3);
  MainMenuController& mc = Enter();
  Pref::IsBattelRoyleOn.Set(0);  // as if still locked (the menu's set-up unlocks it for a new player)
  ASSERT_TRUE(
      StepUntil([] { return AdsManager::Instance() && AdsManager::Instance()->IsRewardedAvailableToShow; }));
  // Read before the press, because the reward may move openLevels on to the next slot.
  const int slot = mc.openLevels;
  // Slots and level keys differ: the sequence gives the key played in a slot, and wins are stored
  // by key. An index outside the sequence throws here.
  const int level = LevelManager::Instance()->_SelectedLevelSequence.at(slot);
  (mc.*c.press)();
  // The provider's own count marks the end of the video, which works for the cases without a
  // reward too.
  ASSERT_TRUE(StepUntil([this] { return videos->Count(RewardedEvent::Closed) == 1; }, 600));
  Frames(30);  // the reward lands after the close
  EXPECT_EQ(Pref::TotalCrowns.Get(), 3 + c.crowns);
  EXPECT_EQ(mc.CrownCount[0]->text, std::to_string(3 + c.crowns)) << "the counter follows";
  // Holds in both directions: the level must become won in the unlocking case and stay unwon in
  // the others.
  EXPECT_EQ(Pref::Level.Get(level) == 1, c.unlocksNext);
  EXPECT_EQ(mc.openLevels, c.unlocksNext ? slot + 1 : slot) << "the map opens the next slot";
  EXPECT_EQ(Pref::IsBattelRoyleOn.Get() == 1, c.tournamentOn);
  EXPECT_EQ(Time::timeScale(), 1) << "the menu's time runs again";
}

// From 3 crowns, unlocking the next level leads to 4, the free crown to 4 and the tournament
// unlock to 5. Closed early, each of the three leaves 3 and changes nothing else.
INSTANTIATE_TEST_SUITE_P(
    Buttons, MenuVideoTest,
    ::testing::Values(
        // The map is set up again after it, and the set-up always opens the tournament.
        VideoButtonCase{"UnlockNext", &MainMenuController::SkipToNextLevelVideoClicked, true, 1, true, true},
        VideoButtonCase{"UnlockNextClosedEarly", &MainMenuController::SkipToNextLevelVideoClicked, false, 0,
                        false, false},
        VideoButtonCase{"FreeCrown", &MainMenuController::GetCrownVideoClicked, true, 1, false, false},
        VideoButtonCase{"FreeCrownClosedEarly", &MainMenuController::GetCrownVideoClicked, false, 0, false,
                        false},
        VideoButtonCase{"TournamentUnlock", &MainMenuController::BattelRoyleUnLockVideoClicked, true, 2,
                        false, true},
        VideoButtonCase{"TournamentUnlockClosedEarly", &MainMenuController::BattelRoyleUnLockVideoClicked,
                        false, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, AMapLevelAlreadyLoadingTakesNoTournamentOnTop) {
  Pref::TotalCrowns.Set(3);
  MainMenuController& mc = Enter();
  // Both presses fall in the same frame, so the second meets a level load that has been asked for
  // but is not finished.
  mc.PlayNormalLevel(0);
  mc.TournamentPlayClicked(0);  // the side bar's Home brought the button back during the count
  EXPECT_EQ(Pref::TotalCrowns.Get(), 3) << "no crown spent";
  EXPECT_FALSE(mc.IsStartingTournment);
  ASSERT_TRUE(StepUntil([] { return Active() == "_GamePlay"; }, 900));
  // Checked in the new scene, since a late change of mode would turn the running round into a
  // tournament one.
  EXPECT_FALSE(LevelManager::Instance()->IsTournmentMode) << "the map level stays a normal round";
}

TEST_F(MainMenuTest, TheSwitchesFlipTheirSettingAndPictureAndTheTutorialButtonLoadsTheTutorial) {
  MainMenuController& mc = Enter();
  ASSERT_EQ(Pref::SoundOn.Get(), 1);
  // Sound is stored as 1 for on and 2 for off, vibration as 1 and 0. Two rounds of toggling pass
  // through the off state and return to the start.
  const struct { int sound, vibration; } after[] = {{2, 0}, {1, 1}};
  for (const auto& a : after) {
    mc.SoundToggle();
    mc.VibrationToggle();
    EXPECT_EQ(Pref::SoundOn.Get(), a.sound);
    EXPECT_EQ(mc.SoundOnOffImage->sprite, a.sound == 1 ? mc.SoundOnSprite : mc.SoundOffSprite);
    EXPECT_EQ(Pref::IsVibrationOn.Get(), a.vibration);
    EXPECT_EQ(mc.VibrationOnOffImage->sprite,
              a.vibration == 1 ? mc.VibrationOnSprite : mc.VibrationOffSprite);
  }
  ui::Button* tutorial = ShownButton(Find("Tutorial"));
  ASSERT_NE(tutorial, nullptr) << "the side bar's tutorial button";
  Tap(*tutorial);
  mc.PlayTutorialLevel();  // a second press while it loads starts nothing more
  ASSERT_TRUE(StepUntil([] { return Active() == "_Tutorial"; }, 600));
}

TEST_F(MainMenuTest, ANormalLevelSetsItsKindAndLoadsWithoutATap) {
  MainMenuController& mc = Enter();
  const Ref<SceneObject> tapToStart = mc.TapToStartPanel;  // read while the menu lives
  LevelManager& lm = *LevelManager::Instance();
  // Set beforehand so that the check below proves the flag is cleared, not merely that it was
  // false all along.
  lm.IsSpecialLevel = true;
  mc.PlayNormalLevel(6);  // key index 6 in the order in use
  mc.PlayNormalLevel(2);
  EXPECT_EQ(lm.levelIndex, 6) << "the second tap does nothing";
  EXPECT_FALSE(lm.IsTournmentMode);
  EXPECT_FALSE(lm.IsSpecialLevel);
  EXPECT_FALSE(Shown(mc.Screens[0]));
  Frames(1);
  // The movement type is checked a frame after the press, while the level index is already set by
  // the press itself.
  EXPECT_EQ(lm.SelectedLevel, MovementType::HaxMovement);
  ASSERT_TRUE(StepUntil([] { return Active() == "_GamePlay"; }, 400));
  // The reference turns false once its object is destroyed, so it can be tested after the scene
  // has gone.
  EXPECT_FALSE(tapToStart) << "the menu is gone";
}

TEST_F(MainMenuTest, WonLevelsWearTheirCrownsAndCountFromTheFirstSlot) {
  // Keys 0, 1 and 5 are won, leaving a gap at 2 that tells counting wins apart from counting an
  // unbroken run.
  Pref::Level.Set(0, 1);
  Pref::Level.Set(1, 1);
  Pref::Level.Set(5, 1);
  // Read before entry, because opening the menu itself raises this number by one.
  const int specialBefore = Pref::SpecialLevelWins.Get();
  MainMenuController& mc = Enter();
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(mc.Crowns2[i]->sprite, (i == 0 || i == 1 || i == 5) ? mc.OnCrown : mc.OffCrown) << i;
  // Counting stops at slot 2, so the win at 5 adds nothing: 2, not 3.
  EXPECT_EQ(mc.openLevels, 2) << "the won slots before the first unwon one";
  // Every level is playable, and every slot shows its open picture.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(mc.Maps2[i]->sprite, mc.OpenMaps[i]) << i;
  EXPECT_EQ(Pref::SpecialLevelWins.Get(), specialBefore + 1);
  EXPECT_EQ(Pref::StartShowingAds.Get(), 1);
}

TEST_F(MainMenuTest, EveryMapCaptionReadsInCapitalsWithNoWordCut) {
  Enter();
  for (int i = 0; i < 16; ++i) {
    SceneObject* slot = Find("MapSlot" + std::to_string(i));
    ASSERT_NE(slot, nullptr) << i;
    auto* caption = slot->GetComponentInChildren<ui::Label>();
    ASSERT_NE(caption, nullptr) << i;
    // A caption that the rule leaves unchanged already has the rule's form, so no second list of
    // expected texts is needed.
    EXPECT_EQ(caption->text, MenuRules::MapCaption(caption->text)) << caption->text;
    caption->drawnFontSize();  // lays it out
    // The layout is filled by the font size call above, so the order of the two matters.
    EXPECT_FALSE(caption->layout().brokeWord) << caption->text;
  }
}

TEST_F(MainMenuTest, ALongBalanceStaysOnOneLineInItsCounter) {
  // Stored before entry, as the counter gets its text when the menu is set up.
  Pref::TotalCoins.Set(1250000);
  MainMenuController& mc = Enter();
  ui::Label* coins = mc.CoinsText[0].get();
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->text, "1250000");
  coins->drawnFontSize();  // lays it out
  EXPECT_EQ(coins->layout().lines.size(), 1u);
  EXPECT_FALSE(coins->layout().brokeWord);
}

TEST_F(MainMenuTest, XpLabelsFollowTheLevelRule) {
  MainMenuController& mc = Enter();
  // Levels cost 50 XP up to 500, then 100 up to 1500, then 150. For 730, the 230 beyond 500 give
  // two levels on top of 10 and leave 30, so level 12 and 30/100. The bounds belong to the lower
  // band: 500 still reads 0/50 and 501 reads 1/100.
  const struct {
    int xp;
    const char* level;
    const char* detail;
  } cases[] = {{0, "0", "0/50"},      {49, "0", "49/50"},     {50, "1", "0/50"},     {500, "10", "0/50"},
               {501, "10", "1/100"},  {730, "12", "30/100"},  {1500, "20", "0/100"}, {1501, "20", "1/150"},
               {1650, "21", "0/150"}, {1799, "21", "149/150"}};
  for (const auto& c : cases) {
    mc.SetXp(c.xp);
    EXPECT_EQ(mc.XPlevelText->text, c.level) << c.xp;
    EXPECT_EQ(mc.XpDetailText->text, c.detail) << c.xp;
  }
}

TEST_F(MainMenuTest, TheNameIsStoredTrimmedAndShownEscaped) {
  MainMenuController& mc = Enter();
  // With no name stored the field shows this placeholder.
  EXPECT_EQ(mc.UserNameInputText->text(), "YOU");
  // The rows cover outer blanks, the limit of 16 characters (21 letters lose their last five), a
  // name of blanks, which is stored empty and shown as the placeholder, and letters outside ASCII,
  // which stay whole.
  const struct {
    const char* typed;
    const char* stored;
    const char* shown;
  } cases[] = {{"  <b>Ann</b> ", "<b>Ann</b>", "<b>Ann</b>"},
               {"Abcdefghijklmnopqrstu", "Abcdefghijklmnop", "Abcdefghijklmnop"},
               {"   ", "", "YOU"},
               {"Zoë Öberg", "Zoë Öberg", "Zoë Öberg"}};
  for (const auto& c : cases) {
    mc.SetUserName(c.typed);
    EXPECT_EQ(Pref::UserName.Get(), c.stored) << c.typed;
    EXPECT_EQ(mc.UserNameInputText->text(), c.shown) << c.typed;
  }
  // The greeting's rich text shows the name's every character, markup included, after its one sprite.
  for (const char* name : {"<b>x</b>", "<size=9>Z", "a<size=90>b"}) {
    mc.SetUserName(name);
    int glyphs = 0, sprites = 0;
    // Parsing the greeting as it will be drawn shows whether the name's brackets come out as
    // glyphs or were taken as tags.
    for (const ui::TextItem& item : ui::RichText::Parse(mc.UserNameGreeting->text, {}))
      (item.kind == ui::TextItemKind::Sprite ? sprites : glyphs) += 1;
    EXPECT_EQ(sprites, 1) << name;
    // One glyph besides the name is expected. The 11 characters of a<size=90>b make 12; read as
    // markup, just a and b would remain, making 3. The size counts bytes, which equals characters
    // because these names are ASCII.
    EXPECT_EQ(glyphs, 1 + static_cast<int>(std::string(name).size())) << name;
  }
}

}  // namespace
}  // namespace wobble
