/*
 * Turns WAV bytes into interleaved 16-bit samples held in memory, and writes such samples out as a
 * WAV file. LoadWav reads the whole file, walks its chunks for the format and the sample data,
 * then converts to 16-bit before building the clip. WriteWav assembles header and samples in one
 * buffer and writes it in a single call. Both use the little-endian helpers below, so integer
 * fields come out the same whatever the machine's byte order.
 */
#include "platform/audio/audio_clip.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

// Built byte by byte, as a field may lie at an unaligned address. Each byte is widened before its
// shift so that a high top byte does not overflow int.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

// The rate is raised to at least 1 and the channels are held to 1 or 2, so length() and frames()
// have no zero divisor.
AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate, int channels)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      sampleRate_(std::max(1, sampleRate)),
      channels_(std::clamp(channels, 1, 2)) {}

float AudioClip::length() const {
  return static_cast<float>(frames()) / static_cast<float>(sampleRate_);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path, std::string name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Logger::Info("audio: no clip file " + path.string());
    return nullptr;
  }
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
    Logger::Info("audio: " + path.string() + " is not a usable WAV file (" + why + ")");
    return nullptr;
  };
  if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
      std::memcmp(data.data() + 8, "WAVE", 4) != 0)
    return fail("no RIFF WAVE header");

  int format = 0, channels = 0, rate = 0, bits = 0;
  const uint8_t* pcm = nullptr;
  size_t pcmBytes = 0;
  for (size_t pos = 12; pos + 8 <= data.size();) {
    const uint32_t size = U32(data.data() + pos + 4);
    const uint8_t* body = data.data() + pos + 8;
    const size_t available = data.size() - pos - 8;
    if (std::memcmp(data.data() + pos, "fmt ", 4) == 0 && size >= 16 && available >= 16) {
      format = U16(body);
      channels = U16(body + 2);
      rate = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      // The extensible format keeps the real format code in the first two bytes of its sub-format
      // field, at offset 24.
      if (format == 0xFFFE && size >= 26 && available >= 26) format = U16(body + 24);  // extensible
    } else if (std::memcmp(data.data() + pos, "data", 4) == 0) {
      pcm = body;
      // A declared size that runs past the end of the file is cut to the bytes present.
      pcmBytes = std::min<size_t>(size, available);
    }
    // Chunk bodies are padded to an even length and the pad byte is not counted in size: a size of
    // 5 advances by 8 + 5 + 1 = 14.
    pos += 8 + static_cast<size_t>(size) + (size & 1);
  }
  if (!pcm) return fail("no data chunk");
  if (channels < 1 || channels > 2) return fail("only mono and stereo");
  if (rate < 1000 || rate > 384000) return fail("odd sample rate");

  std::vector<int16_t> samples;
  if (format == 1 && bits == 16) {
    samples.resize(pcmBytes / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(U16(pcm + 2 * i));
  } else if (format == 1 && bits == 8) {
    samples.resize(pcmBytes);
    // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((pcm[i] - 128) << 8);
  } else if (format == 3 && bits == 32) {
    samples.resize(pcmBytes / 4);
    for (size_t i = 0; i < samples.size(); ++i) {
      const uint32_t u = U32(pcm + 4 * i);
      float f;
      std::memcpy(&f, &u, 4);
      // A NaN would pass through the clamp below; it and the infinities become silence.
      if (!std::isfinite(f)) f = 0;
      samples[i] = static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
    }
  } else {
    return fail("only 8/16-bit PCM or 32-bit float");
  }
  // Drops an incomplete last frame: 7 stereo samples become 6.
  samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), rate, channels);
}

bool WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& samples, int sampleRate,
              int channels) {
  std::vector<uint8_t> out;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  Put32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(channels));
  Put32(out, static_cast<uint32_t>(sampleRate));
  Put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
  Put16(out, static_cast<uint16_t>(channels * 2));
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, dataBytes);
  for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // A failed open also leaves the stream failed, so one check covers opening and writing.
  if (!f) {
    Logger::Info("audio: cannot write " + path.string());
    return false;
  }
  return true;
}

}  // namespace wobble
