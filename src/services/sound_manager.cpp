/*
 * Plays one-shot effects, a looping effect and background music through audio sources, and turns
 * the stored sound switch into the master volume. Awake claims the single instance and fills only
 * the sources and clips that are still empty; Start then applies the switch. An effect sets its
 * source's volume on each call, while loop and music calls swap the clip and leave the volume as
 * it stands. VolumeHalf and VolumeFull touch the music source alone, whereas CheckSound, OnMusic
 * and OffMusic act on the listener.
 */
#include "services/sound_manager.hpp"

#include <string>

#include "core/prefs_keys.hpp"
#include "platform/audio/clip_bank.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "services/clip_names.hpp"

namespace wobble {

namespace {
constexpr float kClickVolume = 0.6f;
constexpr float kMusicLowVolume = 0.1f;
constexpr float kMusicFullVolume = 0.5f;

// A source can only be missing when something destroyed it; say so rather than crash.
bool SourceReady(const Ref<AudioSource>& source, const char* name) {
  if (source) return true;
  Logger::Info(std::string("sound: no ") + name + ", nothing played");
  return false;
}
}  // namespace

void SoundManager::Awake() {
  // A copy that loses the claim stops here, so it makes no child sources and looks up no clips.
  if (!ClaimInstance(this)) return;
  if (!FXSource) FXSource = MakeSource("FXSource", false);
  if (!LoopSource) LoopSource = MakeSource("LoopSource", true);
  if (!BGMSource) BGMSource = MakeSource("BGMSource", true);

  if (MenuBGMSounds.empty()) MenuBGMSounds = ClipBank::GetAll(ClipNames::kMenuMusic);
  if (BGMSounds.empty()) BGMSounds = ClipBank::GetAll(ClipNames::kRoundMusic);
  struct Named {
    ClipPtr* field;
    const char* name;
  };
  const Named named[] = {
      {&WinSound, "WinSound"},
      {&LostSound, "LostSound"},
      {&Grab, "Grab"},
      {&Throw, "Throw"},
      {&FootStep, "FootStep"},
      {&CoinCollect, "CoinCollect"},
      {&XpCollect, "XpCollect"},
      {&Jump, "Jump"},
      {&WaterDrown, "WaterDrown"},
      {&Counter, "Counter"},
      {&QualifySmoke, "QualifySmoke"},
      {&Confetti, "Confetti"},
      {&BallHit, "BallHit"},
      {&SlowHit, "SlowHit"},
      {&FastHit, "FastHit"},
      {&SpinWheelTicks, "SpinWheelTicks"},
      {&SpinWheelStop, "SpinWheelStop"},
      {&ButtonClick, "ButtonClick"},
      {&PlayerHit, "PlayerHit"},
  };
  // A field that already holds a clip is kept, so one assigned before Awake wins over the bank.
  for (const Named& n : named)
    if (!*n.field) *n.field = ClipBank::Get(n.name);
}

void SoundManager::Start() {
  if (Instance() != this) return;
  CheckSound();
}

Ref<AudioSource> SoundManager::MakeSource(const char* name, bool loop) {
  SceneObject* child = SceneObject::Create(name, &transform());
  auto* source = child->AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->loop = loop;
  return source;
}

void SoundManager::PlayFX(const ClipPtr& clip, float volume, bool /*IgnoreIsPlaying*/) {
  PlayFX(FXSource.get(), clip, volume);
}

void SoundManager::PlayFX(AudioSource* source, const ClipPtr& clip, float volume) {
  if (!SourceReady(source, "effect source")) return;
  // The level is written to the source itself and stays until the next call: after PlayClick the
  // effect source is left at 0.6.
  source->volume = volume;
  source->PlayOneShot(clip);
}

void SoundManager::PlayLoop(const ClipPtr& clip, float /*volume*/) {
  if (!SourceReady(LoopSource, "loop source")) return;
  LoopSource->clip = clip;
  LoopSource->Play();
}

void SoundManager::StopLoop() {
  if (LoopSource) LoopSource->Stop();
}

void SoundManager::PlayBGM(const ClipPtr& clip, float /*volume*/) {
  if (!SourceReady(BGMSource, "music source")) return;
  BGMSource->clip = clip;
  BGMSource->Play();
}

void SoundManager::StopBGM() {
  if (BGMSource) BGMSource->Stop();
}

void SoundManager::VolumeHalf() {
  if (BGMSource) BGMSource->volume = kMusicLowVolume;
}

void SoundManager::VolumeFull() {
  if (BGMSource) BGMSource->volume = kMusicFullVolume;
}

void SoundManager::OnMusic() {
  AudioListener::SetVolume(1);
}

void SoundManager::OffMusic() {
  AudioListener::SetVolume(0);
}

void SoundManager::CheckSound() {
  // Only a stored 1 is audible; 0, 2 or any other number gives volume 0.
  AudioListener::SetVolume(Pref::SoundOn.Get() == 1 ? 1.0f : 0.0f);
}

void SoundManager::PlayRandom(const std::vector<ClipPtr>& clips, const char* listName) {
  if (clips.empty()) {
    Logger::Info(std::string("sound: ") + listName + " is empty, no music played");
    return;
  }
  // The upper bound is exclusive: three clips draw 0, 1 or 2. The empty check above must come
  // first, since an empty list has no valid index to draw.
  PlayBGM(clips[static_cast<size_t>(Random::Range(0, static_cast<int>(clips.size())))], 1);
}

void SoundManager::PlayRandomMenuMusic() {
  PlayRandom(MenuBGMSounds, "MenuBGMSounds");
}

void SoundManager::PlayRandomRoundMusic() {
  PlayRandom(BGMSounds, "BGMSounds");
}

void SoundManager::PlayClick() {
  PlayFX(ButtonClick, kClickVolume);
}

void PlayButtonClick() {
  // Callers need no check of their own: without an instance the click is simply skipped.
  if (SoundManager* s = SoundManager::Instance()) s->PlayClick();
}

WOBBLE_REGISTER_COMPONENT(SoundManager, WOBBLE_FIELD(FXSource), WOBBLE_FIELD(LoopSource),
                          WOBBLE_FIELD(BGMSource));

}  // namespace wobble
