// The clip bank's names, audio sources and music on the headless backend (and SDL's dummy device), the
// request log, and WAV reading.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/clip_bank.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {
namespace {

// These tests start sounds and then ask Audio, the source or the captured log what happened, so
// nothing has to be heard. Time passes only through App::Step in slices of 1/60 second, which lets
// a ten-second clip be tested without waiting for it. Lengths that matter come from silent clips
// made on the spot, while named clips come from ClipBank. Audio's request list and the Logger's
// capture are shared by all tests, so each test that counts entries depends on them being cleared
// first.
constexpr float kDt = 1.0f / 60.0f;

TEST(ClipBankTest, UnknownNamesAreMissingWithOneLogLine) {
  Logger::SetEcho(false);
  Logger::ClearCapture();
  EXPECT_EQ(ClipBank::Get("NoSuchClip"), nullptr);
  EXPECT_EQ(ClipBank::Get("NoSuchClip"), nullptr);
  EXPECT_FALSE(ClipBank::Has("../../etc/passwd"));
  // Two lookups of the same missing name must add up to one line, so a sound asked for on every
  // frame can't flood the log.
  int lines = 0;
  for (const std::string& l : Logger::Captured()) lines += l.find("NoSuchClip") != std::string::npos;
  EXPECT_EQ(lines, 1);
  // A name is loaded once and shared.
  EXPECT_EQ(ClipBank::Get("Jump"), ClipBank::Get("Jump"));
}

TEST(WavTest, ReadsWhatItWritesAndRefusesOtherFiles) {
  Logger::SetEcho(false);
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("wobble_wav_test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Holds both ends of the 16-bit range, so clipping or a sign error would show. Eight values over
  // 2 channels make 4 frames, and length() counts frames: 4 / 22050 seconds.
  const std::vector<int16_t> samples{0, 1000, -1000, 32767, -32768, 5, 6, 7};
  ASSERT_TRUE(WriteWav(dir / "stereo.wav", samples, 22050, 2));
  auto clip = AudioClip::LoadWav(dir / "stereo.wav", "stereo");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples(), samples);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frames(), 4u);
  EXPECT_FLOAT_EQ(clip->length(), 4.0f / 22050);

  struct Bad {
    const char* file;
    std::string bytes;
  };
  // The explicit lengths are needed because the bytes contain zeros: built from the bare literal,
  // the string would end at the first one. The same goes for the 24 and 7 below, where 7 stops
  // inside the chunk's size field.
  const std::string header = std::string("RIFF\x24\0\0\0WAVE", 12);
  for (const Bad& b :
       {Bad{"text.wav", "not a sound at all"}, Bad{"empty.wav", ""},
        Bad{"nodata.wav",
            header + std::string("fmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0", 24)},
        Bad{"cut.wav", header + std::string("fmt \x10\0\0", 7)}}) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadWav opens it.
    std::ofstream(dir / b.file, std::ios::binary) << b.bytes;
    // Cleared for each file, so the count of one below belongs to this file alone.
    Logger::ClearCapture();
    EXPECT_EQ(AudioClip::LoadWav(dir / b.file, b.file), nullptr) << b.file;
    EXPECT_EQ(Logger::Captured().size(), 1u) << b.file;
  }
  EXPECT_EQ(AudioClip::LoadWav(dir / "absent.wav", "absent"), nullptr);
  std::filesystem::remove_all(dir);
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    Logger::ClearCapture();
    // The request list is static and outlives a test; entries left by an earlier one would shift
    // the indexes checked below.
    Audio::ClearRequests();
    source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
  }
  // Rounds up, so at least the asked time passes: 1.1 s becomes 66 steps, and Seconds(kDt) is a
  // single step.
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(std::ceil(s / kDt)); i < n; ++i) app.Step(kDt);
  }
  // A silent clip of exactly this length.
  static ClipPtr Clip(const char* name, float seconds) {
    // At 1000 samples a second on one channel, 0.5 s is 500 zero samples.
    return std::make_shared<AudioClip>(name, std::vector<int16_t>(static_cast<size_t>(seconds * 1000)), 1000,
                                       1);
  }

  App app;
  AudioSource* source = nullptr;
};

TEST_F(AudioTest, PlayLastsTheClipsLengthUnlessLooping) {
  // The timing below counts on voices advancing with the app's steps, not with a real device's
  // clock.
  ASSERT_EQ(Audio::backend(), Audio::Backend::Headless);
  source->clip = Clip("Beep", 0.5f);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  // 27 steps reach 0.45 s of the 0.5 s clip; the 6 steps of the next call bring it to 0.55 s, past
  // the end.
  Seconds(0.45f);
  EXPECT_TRUE(source->isPlaying());
  Seconds(0.1f);
  EXPECT_FALSE(source->isPlaying());

  source->loop = true;
  source->Play();
  // Six times the clip's length, so only looping can keep it playing.
  Seconds(3);
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  EXPECT_FALSE(source->isPlaying());

  // Pitch 2 plays twice as fast.
  source->loop = false;
  // At pitch 2 the 0.5 s clip lasts 0.25 s, so the 0.3 s below outlasts it; at pitch 1 it would
  // still be playing.
  source->pitch = 2;
  source->Play();
  Seconds(0.3f);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndPlayReplacesOnlyItsOwnVoice) {
  source->clip = Clip("Music", 10);
  source->Play();
  source->PlayOneShot(Clip("Hit", 1), 0.5f);
  source->PlayOneShot(Clip("Hit", 1), 0.5f);
  // One voice for the clip and one for each one-shot, even though both one-shots come from the
  // same source.
  EXPECT_EQ(Audio::PlayingVoiceCount(), 3);
  source->Play();  // restarts the clip, the one-shots go on
  EXPECT_EQ(Audio::PlayingVoiceCount(), 3);
  // Past the end of the 1 s one-shots but well within the 10 s clip, which leaves one voice.
  Seconds(1.1f);
  EXPECT_EQ(Audio::PlayingVoiceCount(), 1);
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  EXPECT_EQ(Audio::PlayingVoiceCount(), 0);
}

TEST_F(AudioTest, RequestLogRecordsWhatWasAsked) {
  source->volume = 0.6f;
  source->PlayOneShot(ClipBank::Get("ButtonClick"), 0.5f);
  source->clip = ClipBank::Get("Counter");
  source->loop = true;
  source->Play();
  source->Stop();
  Audio::PlayMusic(ClipBank::Get("MenuMusic1"), 0.5f);
  Audio::StopMusic();
  const auto& r = Audio::Requests();
  // Has to be an ASSERT, since the lines below index up to r[4].
  ASSERT_EQ(r.size(), 5u);
  using K = AudioRequest::Kind;
  EXPECT_EQ(r[0].kind, K::PlayOneShot);
  EXPECT_EQ(r[0].clip, "ButtonClick");
  EXPECT_EQ(r[0].source, "Speaker");
  // A one-shot is logged with the source's volume times its own scale, 0.6 * 0.5 = 0.3, while Play
  // below logs the source's 0.6 alone.
  EXPECT_FLOAT_EQ(r[0].volume, 0.3f);
  EXPECT_EQ(r[1].kind, K::Play);
  EXPECT_EQ(r[1].clip, "Counter");
  EXPECT_TRUE(r[1].loop);
  EXPECT_FLOAT_EQ(r[1].volume, 0.6f);
  EXPECT_EQ(r[2].kind, K::Stop);
  EXPECT_EQ(r[3].kind, K::Music);
  EXPECT_EQ(r[3].clip, "MenuMusic1");
  EXPECT_EQ(r[4].kind, K::StopMusic);
}

TEST_F(AudioTest, DisablingOrDestroyingTheSourceStopsIt) {
  source->clip = Clip("Long", 10);
  source->Play();
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  source->SetEnabled(true);
  // Turned off so that reactivating the object below doesn't start the clip by itself; the Play
  // after it is then the only start.
  source->playOnAwake = false;
  source->Play();
  source->gameObject()->SetActive(false);
  EXPECT_EQ(Audio::PlayingVoiceCount(), 0);
  source->gameObject()->SetActive(true);
  source->Play();
  source->PlayOneShot(Clip("Short", 1));
  Destroy(source->gameObject());
  // Gives Destroy a frame to take effect. The one-shot has to end with its source as well, not
  // just the main voice.
  Seconds(kDt);
  EXPECT_EQ(Audio::PlayingVoiceCount(), 0);
}

TEST_F(AudioTest, PlayOnAwakeTakesTheClipByName) {
  SceneObject* o = SceneObject::Create("Jukebox");
  // Inactive while the source is added, so clipName is set before the source wakes. Activation
  // then looks the name up, fills in clip and plays it.
  o->SetActive(false);
  auto* s = o->AddComponent<AudioSource>();
  s->clipName = "SpinWheelTicks";
  o->SetActive(true);
  ASSERT_NE(s->clip, nullptr);
  EXPECT_EQ(s->clip->name(), "SpinWheelTicks");
  EXPECT_TRUE(s->isPlaying());
  ASSERT_FALSE(Audio::Requests().empty());
  EXPECT_EQ(Audio::Requests().back().clip, "SpinWheelTicks");
}

TEST_F(AudioTest, MissingClipsAndOddNumbersAreHandled) {
  source->Play();
  source->PlayOneShot(nullptr);
  EXPECT_EQ(Audio::PlayingVoiceCount(), 0);
  // One line for Play without a clip and one for the null one-shot.
  EXPECT_EQ(Logger::Captured().size(), 2u);
  source->clip = Clip("Beep", 1);
  // A NaN volume must come out as 0 and a negative pitch as something above 0, and the clip still
  // plays.
  source->volume = std::nanf("");
  source->pitch = -4;
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(Audio::Requests().back().volume, 0.0f);
  EXPECT_GT(Audio::Requests().back().pitch, 0.0f);
  // The listener's volume is held to 0 to 1: 3 becomes 1 and -1 becomes 0.
  AudioListener::SetVolume(3);
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  AudioListener::SetVolume(-1);
  EXPECT_EQ(AudioListener::volume(), 0.0f);
}

TEST_F(AudioTest, MusicReplacesItselfAndStops) {
  Audio::PlayMusic(ClipBank::Get("MenuMusic1"));
  Audio::PlayMusic(ClipBank::Get("RoundMusic2"), 0.5f);
  EXPECT_TRUE(Audio::musicPlaying());
  ASSERT_NE(Audio::musicClip(), nullptr);
  EXPECT_EQ(Audio::musicClip()->name(), "RoundMusic2");
  // The second PlayMusic takes over the music voice; were it added beside the first, this would be
  // 2.
  EXPECT_EQ(Audio::PlayingVoiceCount(), 1);
  EXPECT_FLOAT_EQ(Audio::musicVolume(), 0.5f);
  Seconds(10);  // longer than the loop
  EXPECT_TRUE(Audio::musicPlaying());
  Audio::StopMusic();
  EXPECT_FALSE(Audio::musicPlaying());
}

// The real mixer path on SDL's dummy driver, reached through the fallback from a driver that cannot open.
TEST_F(AudioTest, FallsBackToTheDummyDeviceAndPlaysThere) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied because the setenv below may invalidate the pointer getenv returned. Afterwards
  // `before` only tells whether the variable was set at all.
  const std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
  ASSERT_TRUE(Audio::OpenDevice());
  EXPECT_EQ(Audio::backend(), Audio::Backend::Device);
  EXPECT_EQ(Audio::deviceDriver(), "dummy");
  EXPECT_TRUE(Logger::CapturedContains("trying SDL's dummy driver"));

  source->clip = ClipBank::Get("WinSound");
  source->Play();
  source->PlayOneShot(ClipBank::Get("Jump"));
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(Audio::PlayingVoiceCount(), 2);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  Audio::PlayMusic(ClipBank::Get("MenuMusic2"));
  EXPECT_TRUE(Audio::musicPlaying());

  Audio::CloseDevice();
  EXPECT_EQ(Audio::backend(), Audio::Backend::Headless);
  EXPECT_TRUE(Audio::musicPlaying());  // the loop carries on, headless
  // A variable that was unset is removed again rather than set to an empty string, which is a
  // different state.
  if (before)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace wobble
