#pragma once
// Effects, the looping effect and the background music, and the player's sound switch. One per process:
// the first copy survives scene changes, a later copy destroys its own object.
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class SoundManager : public Component, public ProcessSingleton<SoundManager> {
 public:
  // Sources set in the scene; each one missing is made as a child when the manager wakes.
  Ref<AudioSource> FXSource;
  Ref<AudioSource> LoopSource;
  Ref<AudioSource> BGMSource;

  // Music choices for the menu and the rounds, and the named effects: all filled from the clip bank.
  std::vector<ClipPtr> MenuBGMSounds, BGMSounds;
  ClipPtr WinSound, LostSound, Grab, Throw, FootStep, CoinCollect, XpCollect, Jump, WaterDrown, Counter,
      QualifySmoke, Confetti, BallHit, SlowHit, FastHit, SpinWheelTicks, SpinWheelStop, ButtonClick,
      PlayerHit;

  static SoundManager* Instance() { return ProcessSingleton<SoundManager>::Instance(); }

  void Awake() override;
  void Start() override;

  // Sets the effect source's volume, then plays clip once over earlier one-shots. IgnoreIsPlaying is
  // accepted for the callers that pass it and changes nothing.
  void PlayFX(const ClipPtr& clip, float volume, bool IgnoreIsPlaying = false);
  // The same on a source of the caller's own (characters and tiles).
  void PlayFX(AudioSource* source, const ClipPtr& clip, float volume);
  // The volume arguments of the loop and the music are not applied: the sources keep their own.
  void PlayLoop(const ClipPtr& clip, float volume);
  void StopLoop();
  void PlayBGM(const ClipPtr& clip, float volume);
  void StopBGM();
  void VolumeHalf();  // music source at 0.1
  void VolumeFull();  // music source at 0.5
  void OnMusic();     // master volume 1
  void OffMusic();    // master volume 0
  // Master volume 1 when "SoundOn" is 1, else 0. Callers that write the switch call it after.
  void CheckSound();

  // A random clip of the menu or the round music at volume 1; an empty list plays nothing (one log line).
  void PlayRandomMenuMusic();
  void PlayRandomRoundMusic();
  // The button press: ButtonClick at 0.6.
  void PlayClick();

 private:
  Ref<AudioSource> MakeSource(const char* name, bool loop);
  void PlayRandom(const std::vector<ClipPtr>& clips, const char* listName);
};

// The button click, when the sound service is up (it is not in some tests and tools).
void PlayButtonClick();

}  // namespace wobble
