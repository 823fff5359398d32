/*
 * Plays music and effects through SDL_mixer, or only keeps account of them when no device is open.
 * Every sound is a voice in one shared engine: a request is recorded, a voice is added, and with a
 * device open its clip is converted and put on a mixer channel. Voices without a channel end by
 * the clock, the others when the mixer is done. A frame system drops finished voices and sends
 * current volumes to the mixer. Public calls mostly enter through Ready, which registers that
 * system on first use.
 */
#include "platform/audio/audio.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "platform/audio/clip_bank.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/frame_system.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {
namespace {

constexpr size_t kMaxRequests = 4096;
constexpr int kMixChannels = 33;  // channel 0 is the music's
constexpr int kMusicChannel = 0;
constexpr double kForever = std::numeric_limits<double>::infinity();

struct Voice {
  uint64_t id = 0;
  const AudioSource* source = nullptr;  // null for the music
  ClipPtr clip;
  float scale = 1;  // one-shot volume scale
  float pitch = 1;
  bool loop = false;
  bool oneShot = false;
  double start = 0, end = 0;  // unscaled seconds
  int channel = -1;           // device channel, -1 when headless
};

// A clip converted to the device's format at one pitch.
struct Chunk {
  Mix_Chunk* chunk = nullptr;
  // The mixer chunk points into this memory without owning it, so the buffer must outlive it.
  // Moving the struct is fine, as a moved vector keeps its storage.
  std::vector<uint8_t> buffer;
  ClipPtr clip;  // keeps the clip alive as long as its converted copy
};

struct Engine {
  Audio::Backend backend = Audio::Backend::Headless;
  std::string driver;
  std::vector<Voice> voices;
  std::deque<AudioRequest> requests;
  float master = 1;
  float musicVolume = 1;
  ClipPtr musicClip;
  // Starts at 1 because 0 in channelOwner marks a channel without an owner.
  uint64_t nextId = 1;
  bool registered = false;
  bool suspended = false;

  int freq = 44100;
  Uint16 format = AUDIO_S16SYS;
  int channels = 2;
  // Keyed by clip address and pitch in hundredths. The ClipPtr in each entry keeps that address
  // from being reused by another clip.
  std::map<std::pair<const AudioClip*, int>, Chunk> chunks;
  std::vector<uint64_t> channelOwner = std::vector<uint64_t>(kMixChannels, 0);
};

Engine& E() {
  static Engine e;
  return e;
}

double Now() {
  return Time::unscaledTimeAsDouble();
}

// Turns 5 into 3, 0 into 0.1 and NaN into 1, so the result can be divided by.
float ClampPitch(float pitch) {
  return std::isfinite(pitch) ? std::clamp(pitch, 0.1f, 3.0f) : 1.0f;
}

float Clamp01(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void Record(AudioRequest::Kind kind, const ClipPtr& clip, std::string source, float volume, float pitch,
            bool loop) {
  Engine& e = E();
  e.requests.push_back(
      {kind, clip ? clip->name() : std::string(), std::move(source), volume, pitch, loop, Now()});
  while (e.requests.size() > kMaxRequests) e.requests.pop_front();
}

std::string SourceName(const AudioSource& s) {
  return s.gameObject() ? s.gameObject()->name() : std::string("?");
}

float VoiceVolume(const Voice& v) {
  const Engine& e = E();
  // Clamped only after multiplying, so a scale above 1 can make up for a low master: 0.5 x 0.8 x 2
  // gives 0.8.
  float vol = e.master;
  if (v.source) {
    vol *= v.source->mute ? 0.0f : Clamp01(v.source->volume) * v.scale;
  } else {
    vol *= e.musicVolume;
  }
  return Clamp01(vol);
}

// ---- Device side.

Mix_Chunk* ChunkFor(const ClipPtr& clip, float pitch) {
  Engine& e = E();
  // Pitches that round to the same hundredth share one copy: 1.237 and 1.24 both give 124. A 22050
  // Hz clip at key 200 is declared as 44100 Hz and so lasts half as long.
  const int key = static_cast<int>(std::lround(pitch * 100));
  auto it = e.chunks.find({clip.get(), key});
  if (it != e.chunks.end()) return it->second.chunk;
  // Telling the converter the clip was recorded at rate x pitch plays it at that pitch.
  const int srcRate = std::max(1000, static_cast<int>(std::lround(clip->sampleRate() * key / 100.0)));
  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip->channels()), srcRate,
                                               e.format, static_cast<Uint8>(e.channels), e.freq);
  if (!stream) {
    Logger::Info(std::string("audio: cannot convert clip ") + clip->name() + ": " + SDL_GetError());
    return nullptr;
  }
  Chunk c;
  c.clip = clip;
  const auto& samples = clip->samples();
  SDL_AudioStreamPut(stream, samples.data(), static_cast<int>(samples.size() * sizeof(int16_t)));
  // The converter may hold back its last samples until flushed, so this comes before asking how
  // much is available.
  SDL_AudioStreamFlush(stream);
  c.buffer.resize(static_cast<size_t>(std::max(0, SDL_AudioStreamAvailable(stream))));
  const int got = SDL_AudioStreamGet(stream, c.buffer.data(), static_cast<int>(c.buffer.size()));
  SDL_FreeAudioStream(stream);
  c.buffer.resize(static_cast<size_t>(std::max(0, got)));
  if (c.buffer.empty()) return nullptr;
  c.chunk = Mix_QuickLoad_RAW(c.buffer.data(), static_cast<Uint32>(c.buffer.size()));
  if (!c.chunk) return nullptr;
  Mix_Chunk* chunk = c.chunk;
  e.chunks.emplace(std::make_pair(clip.get(), key), std::move(c));
  return chunk;
}

// The channel is halted only while this voice still owns it; otherwise the sound of a later voice
// there would be cut off.
void HaltVoice(Voice& v) {
  Engine& e = E();
  if (v.channel >= 0 && e.backend == Audio::Backend::Device && e.channelOwner[v.channel] == v.id) {
    Mix_HaltChannel(v.channel);
    e.channelOwner[v.channel] = 0;
  }
  v.channel = -1;
}

int FreeChannel() {
  Engine& e = E();
  for (int ch = kMusicChannel + 1; ch < kMixChannels; ++ch)
    if (!Mix_Playing(ch)) return ch;
  // Every channel busy: the oldest effect gives way.
  Voice* oldest = nullptr;
  for (Voice& v : e.voices)
    if (v.source && v.channel > kMusicChannel && (!oldest || v.start < oldest->start)) oldest = &v;
  if (!oldest) return -1;
  const int ch = oldest->channel;
  HaltVoice(*oldest);
  // With its channel gone the voice is judged by the clock, so ending it now lets the next Prune
  // remove it, even if it loops. Erasing it here would invalidate the references to voices that
  // callers hold.
  oldest->end = Now();
  return ch;
}

// On any failure the voice keeps channel -1 and lives on by the clock, so it still counts as
// playing without being heard.
void StartOnDevice(Voice& v) {
  Engine& e = E();
  if (e.backend != Audio::Backend::Device) return;
  Mix_Chunk* chunk = ChunkFor(v.clip, v.pitch);
  if (!chunk) return;
  const int ch = v.source ? FreeChannel() : kMusicChannel;
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  Mix_Volume(ch, static_cast<int>(std::lround(VoiceVolume(v) * MIX_MAX_VOLUME)));
  if (Mix_PlayChannel(ch, chunk, v.loop ? -1 : 0) < 0) {
    Logger::Info(std::string("audio: cannot play ") + v.clip->name() + ": " + Mix_GetError());
    return;
  }
  v.channel = ch;
  e.channelOwner[ch] = v.id;
  if (e.suspended) Mix_Pause(ch);  // started in the background: heard once the app is back
}

// ---- Voices.

bool Alive(const Voice& v, double now) {
  const Engine& e = E();
  // The mixer reports a paused channel as playing, so voices on a channel survive a suspension
  // however long it lasts.
  if (v.channel >= 0 && e.backend == Audio::Backend::Device)
    return e.channelOwner[v.channel] == v.id && Mix_Playing(v.channel);
  return now < v.end;
}

void Prune() {
  Engine& e = E();
  const double now = Now();
  std::erase_if(e.voices, [&](Voice& v) {
    if (Alive(v, now)) return false;
    if (v.channel >= 0 && e.channelOwner[v.channel] == v.id) e.channelOwner[v.channel] = 0;
    return true;
  });
}

// The voice joins the list before it starts, and the returned reference holds only until the list
// changes. A 3 second clip at pitch 1.5 gets an end 2 seconds after its start; a loop has no end.
Voice& StartVoice(const AudioSource* source, const ClipPtr& clip, float scale, float pitch, bool loop,
                  bool oneShot) {
  Engine& e = E();
  Voice v;
  v.id = e.nextId++;
  v.source = source;
  v.clip = clip;
  v.scale = scale;
  v.pitch = ClampPitch(pitch);
  v.loop = loop;
  v.oneShot = oneShot;
  v.start = Now();
  v.end = loop ? kForever : v.start + clip->length() / v.pitch;
  e.voices.push_back(std::move(v));
  Voice& added = e.voices.back();
  StartOnDevice(added);
  return added;
}

template <class Pred>
void StopVoices(Pred&& pred) {
  Engine& e = E();
  std::erase_if(e.voices, [&](Voice& v) {
    if (!pred(v)) return false;
    // Halting comes before removal, as the voice is what knows its channel.
    HaltVoice(v);
    return true;
  });
}

class AudioSystem : public FrameSystem {
 public:
  // The volume setters only store a number, and this is where it reaches voices already playing.
  // Pitch and loop are fixed when a voice starts, so changing them on a source takes effect at its
  // next Play.
  void AfterUpdate(float, float) override {
    Prune();
    Engine& e = E();
    if (e.backend != Audio::Backend::Device) return;
    for (const Voice& v : e.voices)
      if (v.channel >= 0)
        Mix_Volume(v.channel, static_cast<int>(std::lround(VoiceVolume(v) * MIX_MAX_VOLUME)));
  }
  void OnEnterBackground() override { Audio::Suspend(); }
  void OnEnterForeground() override { Audio::Resume(); }
  // Returns sound to its starting settings but leaves the device open and the converted clips
  // cached.
  void Reset() override {
    StopVoices([](const Voice&) { return true; });
    Engine& e = E();
    if (e.suspended) Audio::Resume();
    e.requests.clear();
    e.master = 1;
    e.musicVolume = 1;
    e.musicClip = nullptr;
  }
};
AudioSystem gSystem;

// Registration happens once, on first use. Code that may run without audio ever being used, such
// as the AudioSource destructor, goes through E instead.
Engine& Ready() {
  Engine& e = E();
  if (!e.registered) {
    e.registered = true;
    FrameSystems::Add(&gSystem, 500);  // after tweens, so volume fades of this frame are heard
    // First used while the app is away: it starts silent, as if it had heard the app leave.
    e.suspended = App::InBackground();
  }
  return e;
}

// If the mixer fails, the subsystem is shut down again, so that a second attempt can start it with
// another driver.
bool TryOpen() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

namespace Audio {

void Suspend() {
  Engine& e = Ready();
  if (e.suspended) return;
  e.suspended = true;
  if (e.backend == Backend::Device) Mix_Pause(-1);
}

void Resume() {
  Engine& e = Ready();
  if (!e.suspended) return;
  e.suspended = false;
  if (e.backend == Backend::Device) Mix_Resume(-1);
}

bool suspended() {
  return Ready().suspended;
}

// Returns true at once if a device is already open. On false the engine stays headless and voices
// go on by the clock.
bool OpenDevice() {
  Engine& e = Ready();
  if (e.backend == Backend::Device) return true;
  // Audio initialises on its own: together with video a failing device would fail both.
  if (!TryOpen()) {
    Logger::Info(std::string("audio: no output device (") + SDL_GetError() + "); trying SDL's dummy driver");
    // Override priority makes the hint win over an SDL_AUDIODRIVER environment variable.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!TryOpen()) {
      Logger::Info(std::string("audio: cannot open any audio output (") + SDL_GetError() + "); sound is off");
      return false;
    }
  }
  int channels = 0;
  // The device may grant something other than what was asked for, and ChunkFor converts to the
  // values read here.
  Mix_QuerySpec(&e.freq, &e.format, &channels);
  e.channels = std::clamp(channels, 1, 8);
  Mix_AllocateChannels(kMixChannels);
  Mix_ReserveChannels(1);
  const char* driver = SDL_GetCurrentAudioDriver();
  e.driver = driver ? driver : "";
  e.backend = Backend::Device;
  e.channelOwner.assign(kMixChannels, 0);
  Logger::Info("audio: playing through " + e.driver + " at " + std::to_string(e.freq) + " Hz");
  // Loops carry over from headless; effects already under way are not worth restarting.
  Prune();
  std::erase_if(e.voices, [](const Voice& v) { return !v.loop; });
  // StartOnDevice does nothing unless the backend is already Device, which is why that was set
  // above. If the app is suspended, it pauses each loop as it starts.
  for (Voice& v : e.voices) StartOnDevice(v);
  return true;
}

// Playback stops before the chunks are freed, and they are freed before the mixer closes. Voices
// lose their channels but stay listed, so a loop is still there for a later OpenDevice.
void CloseDevice() {
  Engine& e = E();
  if (e.backend != Backend::Device) return;
  Mix_HaltChannel(-1);
  for (auto& [key, c] : e.chunks) Mix_FreeChunk(c.chunk);
  e.chunks.clear();
  for (Voice& v : e.voices) v.channel = -1;
  e.channelOwner.assign(kMixChannels, 0);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  e.backend = Backend::Headless;
  e.driver.clear();
}

Backend backend() {
  return E().backend;
}

std::string deviceDriver() {
  return E().driver;
}

const std::deque<AudioRequest>& Requests() {
  return Ready().requests;
}

void ClearRequests() {
  Ready().requests.clear();
}

int PlayingVoiceCount() {
  Ready();
  Prune();
  return static_cast<int>(E().voices.size());
}

// The old music stops even when the new clip is null. The volume is stored before the voice
// starts, because StartOnDevice reads it for the channel's first level.
void PlayMusic(ClipPtr clip, float volume, bool loop) {
  Engine& e = Ready();
  StopVoices([](const Voice& v) { return v.source == nullptr; });
  e.musicVolume = Clamp01(volume);
  e.musicClip = clip;
  if (!clip) {
    Logger::Info("audio: music asked to play without a clip");
    return;
  }
  Record(AudioRequest::Kind::Music, clip, "music", e.musicVolume, 1, loop);
  StartVoice(nullptr, clip, 1, 1, loop, false);
}

void StopMusic() {
  Engine& e = Ready();
  StopVoices([](const Voice& v) { return v.source == nullptr; });
  e.musicClip = nullptr;
  Record(AudioRequest::Kind::StopMusic, nullptr, "music", 0, 1, false);
}

bool musicPlaying() {
  Ready();
  Prune();
  for (const Voice& v : E().voices)
    if (!v.source) return true;
  return false;
}

ClipPtr musicClip() {
  return Ready().musicClip;
}

void SetMusicVolume(float volume) {
  Ready().musicVolume = Clamp01(volume);
}

float musicVolume() {
  return Ready().musicVolume;
}

}  // namespace Audio

// Voices hold a raw pointer to their source, and VoiceVolume reads through it every frame, so none
// may outlive the source.
AudioSource::~AudioSource() {
  StopVoices([this](const Voice& v) { return v.source == this; });
}

void AudioSource::Awake() {
  if (!clip && !clipName.empty()) clip = ClipBank::Get(clipName);
}

// Runs at every enable, so playOnAwake starts the clip again each time the source is switched back
// on.
void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  StopVoices([this](const Voice& v) { return v.source == this; });
}

void AudioSource::Play() {
  Ready();
  // One-shots of this source play on; only its main voice is replaced. This comes before the clip
  // check, so Play without a clip still silences the earlier one.
  StopVoices([this](const Voice& v) { return v.source == this && !v.oneShot; });
  if (!clip) {
    Logger::Info("audio: Play on " + SourceName(*this) + " without a clip");
    return;
  }
  Record(AudioRequest::Kind::Play, clip, SourceName(*this), Clamp01(volume), ClampPitch(pitch), loop);
  if (!isActiveAndEnabled()) return;  // as with a disabled source: asked, not heard
  StartVoice(this, clip, 1, pitch, loop, false);
}

void AudioSource::PlayOneShot(const ClipPtr& oneShot, float volumeScale) {
  Ready();
  if (!oneShot) {
    Logger::Info("audio: PlayOneShot on " + SourceName(*this) + " without a clip");
    return;
  }
  // The scale has no upper limit here, but the recorded volume does: volume 0.5 with scale 3 makes
  // 1.5 and is logged as 1.
  const float scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
  Record(AudioRequest::Kind::PlayOneShot, oneShot, SourceName(*this), Clamp01(Clamp01(volume) * scale),
         ClampPitch(pitch), false);
  if (!isActiveAndEnabled()) return;
  StartVoice(this, oneShot, scale, pitch, false, true);
}

void AudioSource::Stop() {
  Ready();
  Record(AudioRequest::Kind::Stop, nullptr, SourceName(*this), 0, 1, false);
  // Unlike Play, this ends the source's one-shots too.
  StopVoices([this](const Voice& v) { return v.source == this; });
}

// One-shots count as well. Finished voices are passed over by Alive, not removed.
bool AudioSource::isPlaying() const {
  Ready();
  const double now = Now();
  for (const Voice& v : E().voices)
    if (v.source == this && Alive(v, now)) return true;
  return false;
}

void AudioListener::SetVolume(float volume) {
  Ready().master = Clamp01(volume);
}

float AudioListener::volume() {
  return Ready().master;
}

WOBBLE_REGISTER_COMPONENT(AudioSource, WOBBLE_FIELD(clipName), WOBBLE_FIELD(volume), WOBBLE_FIELD(pitch),
                          WOBBLE_FIELD(loop), WOBBLE_FIELD(playOnAwake), WOBBLE_FIELD(mute));
namespace {
// No fields: registered by name only.
[[maybe_unused]] const bool gListenerRegistered = [] {
  ComponentTypes::Register<AudioListener>("AudioListener");
  return true;
}();
}  // namespace

}  // namespace wobble
