#pragma once
// A sound held in memory: 16-bit samples, interleaved by channel.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wobble {

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate, int channels);

  // A RIFF WAVE file of 8- or 16-bit PCM or 32-bit float, mono or stereo. Null (and one log line) when the
  // file is missing or not such a file.
  static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path, std::string name);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  size_t frames() const { return channels_ > 0 ? samples_.size() / static_cast<size_t>(channels_) : 0; }
  float length() const;  // seconds
  const std::vector<int16_t>& samples() const { return samples_; }

 private:
  std::string name_;
  std::vector<int16_t> samples_;
  int sampleRate_;
  int channels_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// Writes 16-bit PCM (the synthesiser's format); false with a log line on failure.
bool WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& samples, int sampleRate,
              int channels);

}  // namespace wobble
