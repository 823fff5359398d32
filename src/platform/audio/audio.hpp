#pragma once
// Sound: audio sources on scene objects, the listener's master volume and one music channel.
//
// Two backends behind the same calls:
//   headless (the start state, tests, servers): nothing reaches SDL; voices "play" for the clip's length on
//     unscaled time, so isPlaying answers as it would on a device;
//   device: SDL_mixer on the default output, or on SDL's dummy driver when there is no sound card
//     (Audio::OpenDevice, called by the game when it opens its window).
// Either way every request (play, one-shot, stop, music) is appended to a log that tests read.
//
// Sources are not positional: every voice plays at its volume x the master volume. Pitch changes the
// playback rate (and so the length). Disabling or destroying a source stops its voices.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class AudioSource;

struct AudioRequest {
  enum class Kind : uint8_t { Play, PlayOneShot, Stop, Music, StopMusic };
  Kind kind = Kind::Play;
  std::string clip;    // empty for stops
  std::string source;  // the source's object name; "music" for the music channel
  float volume = 1;    // effective: source volume x one-shot scale (before the master volume)
  float pitch = 1;
  bool loop = false;
  double time = 0;  // unscaled seconds
};

namespace Audio {

enum class Backend : uint8_t { Headless, Device };

// Opens SDL_mixer on the default output device, falling back to SDL's dummy driver when that fails.
// Returns false (one log line) and stays headless when neither opens. Playing voices carry over.
bool OpenDevice();
// Back to headless; what was playing goes on there, timed by the clock.
void CloseDevice();
Backend backend();
// The driver SDL opened ("pulseaudio", "alsa", "dummy"), empty when headless.
std::string deviceDriver();

// Silence while the app is out of sight: the device's channels (music too) hold where they are and go on
// at Resume, and what starts meanwhile waits with them. The audio system calls these when the App enters
// the background and comes back. Headless voices keep their clock.
void Suspend();
void Resume();
bool suspended();

// Every request since the last clear (the newest 4096).
const std::deque<AudioRequest>& Requests();
void ClearRequests();
int PlayingVoiceCount();

// The music channel: one looping clip at a time, replacing the last.
void PlayMusic(ClipPtr clip, float volume = 1, bool loop = true);
void StopMusic();
bool musicPlaying();
ClipPtr musicClip();
void SetMusicVolume(float volume);
float musicVolume();

}  // namespace Audio

class AudioSource : public Component {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource&) = default;  // the copy starts silent
  ~AudioSource() override;

  // Fields. clipName names a clip of the clip bank; it fills clip when the source wakes without one.
  ClipPtr clip;
  std::string clipName;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = true;  // plays clip whenever the source is enabled
  bool mute = false;

  // Starts clip from its beginning, replacing what Play started before (one-shots go on).
  void Play();
  // Plays clip once over whatever is playing, at volume x volumeScale.
  void PlayOneShot(const ClipPtr& oneShot, float volumeScale = 1);
  // Stops everything this source plays.
  void Stop();
  // True while anything this source started is still sounding.
  bool isPlaying() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

class AudioListener : public Component {
 public:
  // The master volume, 0..1, over every voice and the music.
  static void SetVolume(float volume);
  static float volume();
};

}  // namespace wobble
