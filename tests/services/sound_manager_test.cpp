// The sound switch, the effect, loop and music sources, the random music and the one-per-process rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/prefs_keys.hpp"
#include "platform/audio/audio.hpp"
#include "platform/audio/clip_bank.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/store/preference_store.hpp"
#include "services/clip_names.hpp"
#include "services/sound_manager.hpp"

namespace wobble {
namespace {

// Exercises the sound manager without listening to anything: the audio layer records play,
// one-shot and stop requests, and the tests compare their clips, sources and volumes. Make creates
// a manager that wakes at once, while its start, which applies the stored sound switch, waits for
// app.Step. Preferences, the request list and the log capture are shared by the process, so SetUp
// resets them for each test.
constexpr float kDt = 1.0f / 60.0f;

class SoundManagerTest : public ::testing::Test {
 protected:
  // gtest runs this once for each suite on this fixture, so SoundSwitchTest, which inherits it,
  // registers the scene too.
  static void SetUpTestSuite() {
    SceneManager::Register("SoundManagerTestScene", 80, [](Scene&) { SceneObject::Create("Floor"); });
  }
  void SetUp() override {
    Prefs::UseMemoryOnly();
    Logger::SetEcho(false);
    Logger::ClearCapture();
    Audio::ClearRequests();
  }
  void TearDown() override { Logger::SetEcho(true); }
  static SoundManager* Make(const std::string& name = "SoundManager") {
    return SceneObject::Create(name)->AddComponent<SoundManager>();
  }
  // Copies the requests of one kind in the order made, so other kinds do not shift the indexes a
  // test uses.
  static std::vector<AudioRequest> RequestsOf(AudioRequest::Kind kind) {
    std::vector<AudioRequest> out;
    for (const AudioRequest& r : Audio::Requests())
      if (r.kind == kind) out.push_back(r);
    return out;
  }
  // A new App for each test, since gtest builds a new fixture object each time; it exists before
  // SetUp runs and outlasts TearDown.
  App app;
};

TEST_F(SoundManagerTest, WakesWithItsSourcesAndEveryClipOfTheBank) {
  SoundManager* sm = Make();
  ASSERT_TRUE(sm->FXSource && sm->LoopSource && sm->BGMSource);
  EXPECT_EQ(sm->FXSource->gameObject()->parent(), sm->gameObject());
  EXPECT_FALSE(sm->FXSource->loop);
  EXPECT_TRUE(sm->LoopSource->loop);
  EXPECT_TRUE(sm->BGMSource->loop);
  EXPECT_EQ(sm->MenuBGMSounds.size(), ClipNames::kMenuMusic.size());
  EXPECT_EQ(sm->BGMSounds.size(), ClipNames::kRoundMusic.size());
  // In the order of ClipNames::kEffects, since entry i is compared with name i below. A new effect
  // has to be put at the same place in both.
  const ClipPtr named[] = {sm->WinSound,      sm->LostSound,   sm->Grab,         sm->Throw,
                           sm->FootStep,      sm->CoinCollect, sm->XpCollect,    sm->Jump,
                           sm->WaterDrown,    sm->Counter,     sm->QualifySmoke, sm->Confetti,
                           sm->BallHit,       sm->SlowHit,     sm->FastHit,      sm->SpinWheelTicks,
                           sm->SpinWheelStop, sm->ButtonClick, sm->PlayerHit};
  // Fatal on purpose: with different lengths the loop could read past the end of the names.
  ASSERT_EQ(std::size(named), ClipNames::kEffects.size());
  for (size_t i = 0; i < std::size(named); ++i) {
    ASSERT_NE(named[i], nullptr) << ClipNames::kEffects[i];
    EXPECT_EQ(named[i]->name(), ClipNames::kEffects[i]) << "field " << i << " holds the wrong clip";
  }
  EXPECT_TRUE(Audio::Requests().empty()) << "waking plays nothing";
}

TEST_F(SoundManagerTest, AuthoredSourcesAreKept) {
  SceneObject* o = SceneObject::Create("SoundManager");
  // Inactive until FXSource is set, so that waking finds the authored source and has no reason to
  // make its own.
  o->SetActive(false);
  auto* own = SceneObject::Create("MyFx", &o->transform())->AddComponent<AudioSource>();
  auto* sm = o->AddComponent<SoundManager>();
  sm->FXSource = own;
  o->SetActive(true);
  EXPECT_EQ(sm->FXSource.get(), own);
  // The authored MyFx plus the loop and music sources made on waking.
  EXPECT_EQ(o->transform().childCount(), 3u) << "only the two missing sources were made";
}

// Start applies the switch: absent counts as on; anything but 1 mutes.
struct SwitchCase {
  // Without a value the key is never written, which is a different case from a stored 0.
  std::optional<int> soundOn;
  float master;
};

class SoundSwitchTest : public SoundManagerTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SoundSwitchTest, CheckSoundFollowsTheSwitch) {
  const SwitchCase& c = GetParam();
  if (c.soundOn) Pref::SoundOn.Set(*c.soundOn);
  // Neither 0 nor 1, so it shows whether the switch has been applied yet.
  AudioListener::SetVolume(0.5f);
  SoundManager* sm = Make();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f) << "applied when it starts, not when it wakes";
  app.Step(kDt);
  EXPECT_FLOAT_EQ(AudioListener::volume(), c.master);
  // A toggle writes the key, then asks again.
  Pref::SoundOn.Set(c.master == 1 ? 2 : 1);
  sm->CheckSound();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1 - c.master);
}

INSTANTIATE_TEST_SUITE_P(SoundOn, SoundSwitchTest,
                         ::testing::Values(SwitchCase{std::nullopt, 1}, SwitchCase{1, 1}, SwitchCase{2, 0},
                                           SwitchCase{0, 0}));

// Two separate controls: OffMusic and OnMusic move the listener's volume, which governs all sound,
// while VolumeHalf and VolumeFull touch only the music source. The lower music level is 0.1, a
// fifth of the full 0.5.
TEST_F(SoundManagerTest, MasterAndMusicVolumes) {
  SoundManager* sm = Make();
  sm->OffMusic();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
  sm->OnMusic();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
  sm->VolumeHalf();
  EXPECT_FLOAT_EQ(sm->BGMSource->volume, 0.1f);
  sm->VolumeFull();
  EXPECT_FLOAT_EQ(sm->BGMSource->volume, 0.5f);
}

TEST_F(SoundManagerTest, EffectsPlayOnceThroughTheirSourceAtTheGivenVolume) {
  SoundManager* sm = Make();
  auto* tile = SceneObject::Create("Tile")->AddComponent<AudioSource>();
  tile->playOnAwake = false;
  sm->PlayFX(sm->Jump, 0.3f, false);
  sm->PlayFX(sm->Counter, 1, true);
  sm->PlayClick();
  sm->PlayFX(tile, sm->BallHit, 0.7f);
  const auto shots = RequestsOf(AudioRequest::Kind::PlayOneShot);
  ASSERT_EQ(shots.size(), 4u);
  struct Expected {
    const char* clip;
    const char* source;
    float volume;
  };
  // PlayClick takes no volume and brings its own, 0.6. The last entry has to go through the tile's
  // source, not the manager's.
  const Expected expected[] = {{"Jump", "FXSource", 0.3f},
                               {"Counter", "FXSource", 1},
                               {"ButtonClick", "FXSource", 0.6f},
                               {"BallHit", "Tile", 0.7f}};
  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_EQ(shots[i].clip, expected[i].clip);
    EXPECT_EQ(shots[i].source, expected[i].source);
    EXPECT_FLOAT_EQ(shots[i].volume, expected[i].volume);
  }
  EXPECT_TRUE(RequestsOf(AudioRequest::Kind::Play).empty()) << "one-shots never replace the source's clip";
  EXPECT_TRUE(RequestsOf(AudioRequest::Kind::Stop).empty());
  // PlayFX leaves its volume on the source: 0.3, then 1, then the click's 0.6. The tile's effect
  // at 0.7 came later and must not change it.
  EXPECT_FLOAT_EQ(sm->FXSource->volume, 0.6f);
  EXPECT_TRUE(sm->FXSource->isPlaying());
}

TEST_F(SoundManagerTest, LoopAndMusicIgnoreTheVolumeArgument) {
  SoundManager* sm = Make();
  sm->VolumeFull();
  sm->PlayLoop(sm->SpinWheelTicks, 0.2f);
  sm->PlayBGM(sm->BGMSounds[1], 0.2f);
  const auto plays = RequestsOf(AudioRequest::Kind::Play);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].clip, "SpinWheelTicks");
  EXPECT_EQ(plays[0].source, "LoopSource");
  // The loop plays at 1 although 0.2 was passed; the music below plays at the 0.5 that VolumeFull
  // set.
  EXPECT_FLOAT_EQ(plays[0].volume, 1);
  EXPECT_TRUE(plays[0].loop);
  EXPECT_EQ(plays[1].clip, ClipNames::kRoundMusic[1]);
  EXPECT_EQ(plays[1].source, "BGMSource");
  EXPECT_FLOAT_EQ(plays[1].volume, 0.5f);
  EXPECT_TRUE(sm->LoopSource->isPlaying() && sm->BGMSource->isPlaying());
  sm->StopLoop();
  EXPECT_FALSE(sm->LoopSource->isPlaying());
  EXPECT_TRUE(sm->BGMSource->isPlaying()) << "stopping the loop leaves the music";
  sm->StopBGM();
  EXPECT_FALSE(sm->BGMSource->isPlaying());
  EXPECT_EQ(RequestsOf(AudioRequest::Kind::Stop).size(), 2u);
}

TEST_F(SoundManagerTest, RandomMusicDrawsFromItsListAndSkipsAnEmptyOne) {
  SoundManager* sm = Make();
  // A fixed seed makes the 40 draws the same in every run, so the check that each clip is heard
  // cannot fail by chance.
  Random::InitState(7);
  std::vector<std::string> heard;
  for (int i = 0; i < 40; ++i) {
    sm->PlayRandomRoundMusic();
    heard.push_back(sm->BGMSource->clip->name());
  }
  for (std::string_view name : ClipNames::kRoundMusic)
    EXPECT_NE(std::find(heard.begin(), heard.end(), name), heard.end()) << name << " never drawn";
  sm->PlayRandomMenuMusic();
  // rfind from position 0 gives 0 only when the name begins with MenuMusic, so any of the menu
  // clips passes.
  EXPECT_EQ(sm->BGMSource->clip->name().rfind("MenuMusic", 0), 0u);

  sm->BGMSounds.clear();
  // Drops the 41 play requests made so far; what is left afterwards can only come from the empty
  // list.
  Audio::ClearRequests();
  sm->PlayRandomRoundMusic();
  EXPECT_TRUE(RequestsOf(AudioRequest::Kind::Play).empty());
  EXPECT_TRUE(Logger::CapturedContains("BGMSounds is empty"));
}

TEST_F(SoundManagerTest, ADestroyedSourceLogsInsteadOfCrashing) {
  SoundManager* sm = Make();
  // Destroys the source but not the manager, whose FXSource then reads as null; PlayFX has to test
  // it before use.
  DestroyImmediate(sm->FXSource->gameObject());
  sm->PlayFX(sm->Jump, 1, false);
  EXPECT_TRUE(RequestsOf(AudioRequest::Kind::PlayOneShot).empty());
  EXPECT_TRUE(Logger::CapturedContains("no effect source"));
}

TEST_F(SoundManagerTest, ASecondCopyDestroysItselfAndTheFirstSurvivesASceneChange) {
  SoundManager* first = Make();
  // A Ref turns null when its object is destroyed, which the check below needs; a raw pointer
  // would dangle.
  Ref<SceneObject> second = Make("SoundManager copy")->gameObject();
  EXPECT_EQ(SoundManager::Instance(), first);
  SceneManager::LoadScene("SoundManagerTestScene");
  // Two steps, so that both the copy's destruction and the scene change have taken effect before
  // the checks.
  app.Step(kDt);
  app.Step(kDt);
  EXPECT_FALSE(second);
  ASSERT_EQ(SoundManager::Instance(), first);
  // Living in the persistent scene is what carries the manager and its child sources through the
  // load.
  EXPECT_EQ(first->gameObject()->scene(), &SceneManager::PersistentScene());
  ASSERT_TRUE(first->FXSource) << "its sources travel with it";
  first->PlayClick();
  EXPECT_EQ(RequestsOf(AudioRequest::Kind::PlayOneShot).size(), 1u);
}

}  // namespace
}  // namespace wobble
