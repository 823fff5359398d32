// Synthesises every sound of the game into WAV files: short effects and music loops that repeat
// seamlessly. Run at build time: clip_synth OUTPUT_DIR. Deterministic: the same files every build.
//
// Effects get soft attacks, exponential decays, a DC cut and a few milliseconds of fade at each end, so
// they never click; each is normalised to a peak of -1 dBFS. Music loops are rendered with every note
// tail and the reverb wrapped round from the end to the start, so the last sample leads into the first.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/clip_bank.hpp"
#include "services/clip_names.hpp"

namespace {

// Renders each clip from a recipe of tones, bells, plucks and filtered noise, and writes it as a
// mono 16-bit WAV file. The generators add their samples through a Writer, which either drops what
// falls outside the buffer or wraps it round. Effects pass through Effect, which trims, fades and
// normalises them; music goes from MakeLoop to FinishLoop, which keeps the length exact so the
// seam holds. Each recipe seeds its own Rng, so clips don't influence one another, but within a
// clip the order of the draws decides the sound. The main function checks the names first, then
// renders, and writes the stamp file last.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTau = 2 * kPi;
constexpr float kPeak = 0.891f;  // -1 dBFS

using Buffer = std::vector<float>;

// ---- Small deterministic noise source.
struct Rng {
  uint32_t s;
  // A state of 0 would stay 0 through every shift and xor, so a zero seed is replaced by 1.
  explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
  uint32_t Next() {
    // This is a 32-bit xorshift step; the three shifts have to stay in this order to keep the
    // sequence, and with it the rendered files, the same.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Dropping 8 bits leaves 24, which a float holds exactly. The largest result is 16777215 /
  // 16777216, so rounding can't lift it to 1.
  float Uniform() { return static_cast<float>(Next() >> 8) / 16777216.0f; }  // [0, 1)
  float Signed() { return Uniform() * 2 - 1; }
  float Range(float a, float b) { return a + (b - a) * Uniform(); }
};

// Rounds to the nearest sample, so 0.01 seconds becomes 441.
int Samples(double seconds) {
  return static_cast<int>(std::lround(seconds * kRate));
}

// Equal temperament around A4, which is note 69 at 440 Hz: 12 notes more double the frequency, so
// 81 gives 880 Hz.
double Note(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// ---- Envelopes.
struct Env {
  double attack = 0.005;  // seconds, a raised-sine ramp
  double decay = 0.2;     // time constant of the fall to sustain
  // A level relative to the peak of 1. At 0 the note dies away by itself, even while it is still
  // held.
  double sustain = 0.0;
  double release = 0.05;  // time constant after the note ends
};

// The gain rises from 0 to 1 over the attack, then falls exponentially towards sustain. With an
// attack of 0.005 it is 0.5 at 0.0025 seconds. An attack of 0 skips the first branch, so nothing
// is divided by zero.
double EnvAt(const Env& e, double t, double duration) {
  double g;
  if (t < e.attack) {
    const double x = t / e.attack;
    g = 0.5 - 0.5 * std::cos(kPi * x);
  } else {
    g = e.sustain + (1 - e.sustain) * std::exp(-(t - e.attack) / std::max(1e-4, e.decay));
  }
  // The release multiplies whatever the gain is at that moment, so a note that ends during its
  // attack has no jump. With a duration of 0 it acts from the start, which is how the bells and
  // mallets get their fall.
  if (t > duration) g *= std::exp(-(t - duration) / std::max(1e-4, e.release));
  return g;
}

// How long a note keeps sounding before its tail is below hearing.
double TailLength(const Env& e, double duration) {
  // After six time constants the release has fallen to about 0.0025. A duration of 0.2 with a
  // release of 0.05 sounds for 0.5 seconds.
  return duration + 6 * e.release;
}

enum class Wave { Sine, Triangle, Square, Saw, Organ };

// The phase counts cycles, not radians, and only its fraction matters, so callers may let it grow.
double Osc(Wave w, double phase) {
  const double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine:
      return std::sin(kTau * p);
    case Wave::Triangle:
      // Runs from -1 at the start of the cycle to 1 in the middle. The wave doesn't begin at zero,
      // so it relies on the attack for a soft start.
      return 1 - 4 * std::fabs(p - 0.5);
    case Wave::Square:  // rounded, so no harsh edges
      // Dividing by tanh(3) brings the flattened peak back to 1.
      return std::tanh(3 * std::sin(kTau * p)) / std::tanh(3.0);
    case Wave::Saw: {  // a few harmonics only: warm, not buzzy
      double s = 0;
      for (int k = 1; k <= 7; ++k) s += std::sin(kTau * k * p) / k;
      // The seven harmonics together peak at about 1.65, so the factor brings the wave to about
      // 0.91, close to the level of the others.
      return 0.55 * s;
    }
    case Wave::Organ:
      // The three weights add up to 1, so the sum can't go beyond that.
      return 0.6 * std::sin(kTau * p) + 0.3 * std::sin(kTau * 2 * p) + 0.1 * std::sin(kTau * 3 * p);
  }
  return 0;
}

// Adds into buf at start; wrap makes the write go round (music loops).
struct Writer {
  // A reference, so the buffer has to outlive the Writer.
  Buffer& buf;
  bool wrap = false;
  void Add(long i, float v) const {
    const long n = static_cast<long>(buf.size());
    if (wrap) {
      // The remainder keeps the sign of i in C++, hence the second step: in a buffer of 1000,
      // index 1010 lands on 10 and -3 on 997. Wrapping needs a buffer that isn't empty.
      i %= n;
      if (i < 0) i += n;
    } else if (i < 0 || i >= n) {
      return;
    }
    // Parts are mixed by adding, so notes may overlap freely and no generator clears what is
    // there. Sums may exceed 1 until Normalise scales them.
    buf[static_cast<size_t>(i)] += v;
  }
};

struct Tone {
  double freq = 440, freqEnd = 0;  // freqEnd 0: no sweep; sweeps are exponential
  double duration = 0.2;
  double amp = 0.5;
  Wave wave = Wave::Sine;
  Env env;
  double vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
  double lowpass = 0;                      // Hz, 0 for none
  double pan = 0;                          // unused in mono; kept for the parts' readability
};

// Renders one note sample by sample: frequency with sweep and vibrato, oscillator, optional
// low-pass, then envelope and end fade. The note runs past its duration by the length of the
// release tail.
void AddTone(const Writer& w, double start, const Tone& t) {
  const double len = TailLength(t.env, t.duration);
  const int n = Samples(len);
  const long s0 = Samples(start);
  double phase = 0, lp = 0;
  // The coefficient of a one-pole low-pass. A cutoff of 900 Hz gives about 0.12, meaning that each
  // sample moves the output 12 percent of the way to the input.
  const double a = t.lowpass > 0 ? 1 - std::exp(-kTau * t.lowpass / kRate) : 1;
  for (int i = 0; i < n; ++i) {
    const double time = static_cast<double>(i) / kRate;
    double f = t.freq;
    // Equal times cover equal musical intervals: halfway from 120 to 45 Hz the pitch is about 73
    // Hz. After the duration it stays at freqEnd for the tail. A sweep needs a duration above
    // zero, since time is divided by it.
    if (t.freqEnd > 0) f = t.freq * std::pow(t.freqEnd / t.freq, std::min(1.0, time / t.duration));
    // The vibrato grows to full depth over the first quarter of a second, so a short note hardly
    // shows it.
    if (t.vibratoDepth > 0)
      f *= std::pow(2.0, t.vibratoDepth / 12 * std::sin(kTau * t.vibratoHz * time) * std::min(1.0, time * 4));
    // Summing small steps keeps the wave continuous while f changes; computing f * time instead
    // would make the phase jump during sweeps and vibrato.
    phase += f / kRate;
    double v = Osc(t.wave, phase);
    if (t.lowpass > 0) {
      lp += a * (v - lp);
      v = lp;
    }
    // The last 5 ms of the tail fade to nothing so a cut tail never clicks.
    const double fadeOut = std::min(1.0, (len - time) / 0.005);
    w.Add(s0 + i, static_cast<float>(v * t.amp * EnvAt(t.env, time, t.duration) * fadeOut));
  }
}

// A struck metal bar: inharmonic partials, each decaying on its own.
void AddBell(const Writer& w, double start, double freq, double amp, double decay) {
  // Each pair is a frequency ratio to the base note and a gain. The ratios 2.76, 5.4 and 8.93 are
  // not whole numbers, which gives the metallic colour.
  static constexpr std::array<std::pair<double, double>, 5> partials{
      {{1.0, 1.0}, {2.0, 0.45}, {2.76, 0.35}, {5.4, 0.15}, {8.93, 0.06}}};
  for (const auto& [ratio, gain] : partials) {
    Tone t;
    t.freq = freq * ratio;
    t.amp = amp * gain;
    // With no held part the release alone sets the ring, and the tail lasts six times its value.
    t.duration = 0;
    // Higher partials die sooner: with a decay of 0.3 the partial at twice the frequency gets a
    // release of 0.15.
    t.env = {0.002, 1, 0, decay / ratio};
    AddTone(w, start, t);
  }
}

// A marimba-like mallet: a sine and its fourth harmonic, fast decay.
void AddMallet(const Writer& w, double start, double freq, double amp, double decay) {
  Tone t;
  t.freq = freq;
  t.amp = amp;
  t.duration = 0;
  t.env = {0.003, 1, 0, decay};
  AddTone(w, start, t);
  // The same Tone is reused for the overtone, so wave and attack carry over. With a decay of 0.45
  // its release is 0.09, leaving it to colour little more than the strike.
  t.freq = freq * 4;
  t.amp = amp * 0.25;
  t.env.release = decay / 5;
  AddTone(w, start, t);
}

struct NoiseBurst {
  double duration = 0.1;
  double amp = 0.5;
  Env env;
  double lowFrom = 8000, lowTo = 8000;  // low-pass cutoff sweep, Hz
  double high = 0;                      // high-pass cutoff, Hz (0: none)
};

// Shapes white noise with a sweeping low-pass and an optional high-pass. It takes one draw from
// the shared rng per sample, so a change of length also changes everything drawn later in the same
// clip.
void AddNoise(const Writer& w, double start, const NoiseBurst& nb, Rng& rng) {
  const double len = TailLength(nb.env, nb.duration);
  const int n = Samples(len);
  const long s0 = Samples(start);
  double lp1 = 0, lp2 = 0, hpPrev = 0, hp = 0;
  const double ah = nb.high > 0 ? std::exp(-kTau * nb.high / kRate) : 0;
  for (int i = 0; i < n; ++i) {
    const double time = static_cast<double>(i) / kRate;
    // The cutoff sweep is spread over the whole length with its tail, whereas the pitch sweep in
    // AddTone ends with the duration.
    const double x = std::min(1.0, time / std::max(1e-4, len));
    // Like the pitch sweep, this moves in equal ratios: halfway from 5000 to 350 Hz the cutoff is
    // about 1320 Hz. Both ends have to be above zero.
    const double cutoff = nb.lowFrom * std::pow(nb.lowTo / nb.lowFrom, x);
    const double a = 1 - std::exp(-kTau * cutoff / kRate);
    const double v = rng.Signed();
    // Two one-pole stages in a row cut the highs twice as steeply as one would.
    lp1 += a * (v - lp1);
    lp2 += a * (lp1 - lp2);
    double out = lp2;
    if (nb.high > 0) {
      // The high-pass passes on changes of its input and lets a constant level leak away. It needs
      // the previous input, so hpPrev is stored before out is overwritten.
      hp = ah * (hp + out - hpPrev);
      hpPrev = out;
      out = hp;
    }
    const double fadeOut = std::min(1.0, (len - time) / 0.005);
    w.Add(s0 + i, static_cast<float>(out * nb.amp * 2.5 * EnvAt(nb.env, time, nb.duration) * fadeOut));
  }
}

// A plucked string (Karplus-Strong).
void AddPluck(const Writer& w, double start, double freq, double amp, double duration, Rng& rng) {
  // The line holds one period, so the pitch is rounded to whole samples: 440 Hz gives 100 samples,
  // which sounds at 441 Hz. The minimum of 2 leaves a neighbour to average with.
  const int period = std::max(2, static_cast<int>(std::lround(kRate / freq)));
  std::vector<float> line(static_cast<size_t>(period));
  float prev = 0;
  for (float& v : line) {  // soft excitation: low-passed noise
    prev = 0.5f * prev + 0.5f * rng.Signed();
    v = prev;
  }
  // The extra 0.3 seconds are six time constants of the 0.05 second release below.
  const int n = Samples(duration + 0.3);
  const long s0 = Samples(start);
  size_t idx = 0;
  for (int i = 0; i < n; ++i) {
    const size_t next = (idx + 1) % line.size();
    const float out = line[idx];
    // Averaging with the next sample dulls the string a little on each trip round the line, and
    // 0.996 lets it fade. High harmonics go first, as on a real string.
    line[idx] = 0.996f * 0.5f * (line[idx] + line[next]);
    idx = next;
    const double time = static_cast<double>(i) / kRate;
    double g = time < 0.002 ? time / 0.002 : 1;
    if (time > duration) g *= std::exp(-(time - duration) / 0.05);
    const double fadeOut = std::min(1.0, (static_cast<double>(n - i) / kRate) / 0.005);
    w.Add(s0 + i, static_cast<float>(out * amp * g * fadeOut));
  }
}

// ---- Drums for the loops.
void Kick(const Writer& w, double t, double amp) {
  // The fast drop from 120 to 45 Hz makes the thump; the tone then rests on 45 Hz while it dies
  // away.
  Tone k;
  k.freq = 120;
  k.freqEnd = 45;
  k.duration = 0.09;
  k.amp = amp;
  k.env = {0.002, 0.12, 0, 0.04};
  AddTone(w, t, k);
}

void Snare(const Writer& w, double t, double amp, Rng& rng) {
  NoiseBurst n;
  n.duration = 0.02;
  n.amp = amp * 0.6;
  n.env = {0.001, 0.05, 0, 0.05};
  n.lowFrom = 7000;
  n.lowTo = 3000;
  n.high = 900;
  AddNoise(w, t, n, rng);
  // A short falling tone under the noise gives the drum its body. It draws nothing from rng.
  Tone body;
  body.freq = 210;
  body.freqEnd = 160;
  body.duration = 0.04;
  body.amp = amp * 0.35;
  body.env = {0.001, 0.05, 0, 0.03};
  AddTone(w, t, body);
}

void Hat(const Writer& w, double t, double amp, Rng& rng) {
  NoiseBurst n;
  n.duration = 0.005;
  n.amp = amp;
  n.env = {0.001, 0.02, 0, 0.015};
  n.lowFrom = n.lowTo = 12000;
  n.high = 6000;
  AddNoise(w, t, n, rng);
}

void Shaker(const Writer& w, double t, double amp, Rng& rng) {
  NoiseBurst n;
  n.duration = 0.03;
  n.amp = amp;
  // The 12 ms attack, against 1 ms for the hat, makes this swell softly instead of ticking.
  n.env = {0.012, 0.03, 0, 0.02};
  n.lowFrom = n.lowTo = 9000;
  n.high = 3500;
  AddNoise(w, t, n, rng);
}

// ---- Post-processing.
void Reverb(Buffer& buf, float wet, bool loop) {
  // Schroeder: four damped combs in parallel, two all-passes in series. A loop runs through twice so the
  // tail of its end lands on its start.
  const size_t n = buf.size();
  // In a loop the first pass just fills the delay lines with the tail of the end; the output is
  // taken from the second, which therefore starts with that tail already sounding.
  const int passes = loop ? 2 : 1;
  // The delays, from 1422 to 1617 samples or about 32 to 37 ms, all differ, so the echoes of the
  // four combs don't pile up on the same instants.
  std::array<std::vector<float>, 4> combs{std::vector<float>(1557), std::vector<float>(1617),
                                          std::vector<float>(1491), std::vector<float>(1422)};
  std::array<size_t, 4> ci{};
  std::array<float, 4> damp{};
  std::array<std::vector<float>, 2> aps{std::vector<float>(556), std::vector<float>(225)};
  std::array<size_t, 2> ai{};
  // The wet signal is collected apart, because buf has to stay dry while the passes read it.
  Buffer out(n);
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      const float x = buf[i] * 0.25f;
      float s = 0;
      for (int c = 0; c < 4; ++c) {
        float& cell = combs[c][ci[c]];
        // The cell is read before it is overwritten, so it holds what went in one delay length
        // ago. The mix of 0.7 and 0.3 darkens each repeat, and the feedback of 0.8 keeps the
        // echoes shrinking.
        damp[c] = cell * 0.7f + damp[c] * 0.3f;
        s += cell;
        cell = x + damp[c] * 0.8f;
        ci[c] = (ci[c] + 1) % combs[c].size();
      }
      for (int a = 0; a < 2; ++a) {
        float& cell = aps[a][ai[a]];
        // The all-pass spreads each echo into several without a strong colour of its own. The new
        // cell uses the old s, so s may change only afterwards.
        const float y = cell - s;
        cell = s + cell * 0.5f;
        s = y;
        ai[a] = (ai[a] + 1) % aps[a].size();
      }
      if (pass == passes - 1) out[i] = s;
    }
  }
  for (size_t i = 0; i < n; ++i) buf[i] += wet * out[i];
}

void RemoveDc(Buffer& buf) {
  // A 20 Hz high-pass.
  const float a = static_cast<float>(std::exp(-kTau * 20 / kRate));
  float prevIn = 0, prevOut = 0;
  for (float& v : buf) {
    // With a constant input the difference v - prevIn is 0 and the output shrinks by the factor a,
    // about 0.997, at each sample, so an offset dies out.
    const float y = a * (prevOut + v - prevIn);
    prevIn = v;
    prevOut = y;
    v = y;
  }
}

void FadeEnds(Buffer& buf, double inSeconds, double outSeconds) {
  // At least one sample each, so the ramps below never divide by zero. Sample 0 and the last
  // sample get a gain of exactly 0; in a very short buffer the two ramps simply overlap.
  const int fi = std::max(1, Samples(inSeconds)), fo = std::max(1, Samples(outSeconds));
  const int n = static_cast<int>(buf.size());
  for (int i = 0; i < std::min(fi, n); ++i) buf[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fi));
  for (int i = 0; i < std::min(fo, n); ++i)
    buf[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fo));
}

void Normalise(Buffer& buf) {
  float peak = 0;
  for (float v : buf) peak = std::max(peak, std::fabs(v));
  // A silent buffer stays as it is, since scaling it would divide by zero.
  if (peak <= 0) return;
  const float g = kPeak / peak;
  for (float& v : buf) v *= g;
}

// Trims the silent end of an effect (below -70 dB of the peak) so files stay short.
void TrimTail(Buffer& buf) {
  float peak = 0;
  for (float v : buf) peak = std::max(peak, std::fabs(v));
  const float floor = peak * 3e-4f;
  size_t end = buf.size();
  while (end > 0 && std::fabs(buf[end - 1]) < floor) --end;
  // Keeps 10 ms beyond the last sample above the floor, enough room for the 8 ms closing fade to
  // miss the audible part. The min stops the buffer from growing. A silent buffer has a floor of 0
  // and isn't trimmed.
  buf.resize(std::min(buf.size(), end + static_cast<size_t>(Samples(0.01))));
}

// The given seconds are an upper limit, as the trim may shorten the clip. The order matters: an
// offset left in would hold the tail above the trim floor, a fade before the trim could be cut off
// again, and normalising last makes the peak exact after all the others have changed it.
Buffer Effect(double seconds, const std::function<void(const Writer&, Rng&)>& draw, uint32_t seed,
              float reverb = 0) {
  Buffer buf(static_cast<size_t>(Samples(seconds)), 0.0f);
  Rng rng(seed);
  draw(Writer{buf, false}, rng);
  if (reverb > 0) Reverb(buf, reverb, false);
  RemoveDc(buf);
  TrimTail(buf);
  FadeEnds(buf, 0.002, 0.008);
  Normalise(buf);
  return buf;
}

// ---- The effects.

Buffer WinSound() {
  return Effect(
      2.2,
      [](const Writer& w, Rng& rng) {
        // The notes start 0.12 seconds apart and the fourth is held for 0.9, with vibrato on that
        // one alone.
        const int notes[] = {72, 76, 79, 84};  // C E G C, a rising fanfare
        for (int i = 0; i < 4; ++i) {
          Tone t;
          t.freq = Note(notes[i]);
          t.wave = Wave::Triangle;
          t.duration = i == 3 ? 0.9 : 0.1;
          t.amp = 0.35;
          t.env = {0.008, 0.35, 0.55, 0.18};
          t.vibratoHz = 5.5;
          t.vibratoDepth = i == 3 ? 0.12 : 0;
          AddTone(w, 0.12 * i, t);
          // Each note is doubled an octave higher by a quiet sine, reusing the Tone and so its
          // envelope and vibrato.
          t.wave = Wave::Sine;
          t.freq *= 2;
          t.amp = 0.1;
          AddTone(w, 0.12 * i, t);
        }
        for (int m : {64, 67}) {  // the chord under the last note
          Tone t;
          t.freq = Note(m);
          t.wave = Wave::Organ;
          t.duration = 0.8;
          t.amp = 0.15;
          t.env = {0.05, 0.5, 0.6, 0.2};
          AddTone(w, 0.36, t);
        }
        // Eight bells step through notes 96, 99, 102 and 105 twice, from 0.4 to 1.03 seconds. Each
        // is detuned by up to one percent.
        for (int i = 0; i < 8; ++i)
          AddBell(w, 0.4 + 0.09 * i, Note(96 + (i % 4) * 3) * rng.Range(0.99f, 1.01f), 0.05, 0.3);
      },
      11, 0.25f);
}

Buffer LostSound() {
  return Effect(
      2.8,
      [](const Writer& w, Rng&) {
        const int notes[] = {67, 66, 65, 64};  // the sad slide down
        for (int i = 0; i < 4; ++i) {
          Tone t;
          // Halving the frequency puts the line an octave below the written notes. It has to be
          // set before freqEnd, which is derived from it: the last note sinks by 6 percent, about
          // a semitone.
          t.freq = Note(notes[i]) / 2;
          t.freqEnd = i == 3 ? t.freq * 0.94 : 0;
          t.wave = Wave::Saw;
          t.duration = i == 3 ? 0.9 : 0.3;
          t.amp = 0.4;
          t.env = {0.03, 0.4, 0.7, 0.12};
          t.lowpass = 900;
          t.vibratoHz = i == 3 ? 6 : 0;
          t.vibratoDepth = i == 3 ? 0.35 : 0;
          AddTone(w, 0.38 * i, t);
        }
      },
      12, 0.15f);
}

Buffer Grab() {
  return Effect(
      0.2,
      [](const Writer& w, Rng& rng) {
        // A low thump falling an octave, with a short burst of dull noise for the touch.
        Tone t;
        t.freq = 190;
        t.freqEnd = 95;
        t.duration = 0.05;
        t.amp = 0.6;
        t.env = {0.003, 0.05, 0, 0.03};
        AddTone(w, 0, t);
        NoiseBurst n;
        n.duration = 0.01;
        n.amp = 0.15;
        n.env = {0.002, 0.02, 0, 0.01};
        n.lowFrom = n.lowTo = 2500;
        AddNoise(w, 0, n, rng);
      },
      13);
}

Buffer Throw() {
  return Effect(
      0.45,
      [](const Writer& w, Rng& rng) {
        NoiseBurst n;
        n.duration = 0.18;
        n.amp = 0.6;
        // The long attack and the cutoff rising from 500 to 3500 Hz make a whoosh. With its tail
        // the burst would last 0.54 seconds, so the 0.45 second buffer cuts it and the closing
        // fade ends it.
        n.env = {0.12, 0.15, 0, 0.06};
        n.lowFrom = 500;
        n.lowTo = 3500;
        n.high = 250;
        AddNoise(w, 0, n, rng);
      },
      14);
}

Buffer FootStep() {
  return Effect(
      0.15,
      [](const Writer& w, Rng& rng) {
        NoiseBurst n;
        n.duration = 0.02;
        n.amp = 0.5;
        n.env = {0.003, 0.03, 0, 0.02};
        // The cutoff stays below 900 Hz and falls, which leaves a dull scuff on top of the low
        // tone.
        n.lowFrom = 900;
        n.lowTo = 400;
        AddNoise(w, 0, n, rng);
        Tone t;
        t.freq = 95;
        t.freqEnd = 70;
        t.duration = 0.03;
        t.amp = 0.4;
        t.env = {0.003, 0.04, 0, 0.02};
        AddTone(w, 0, t);
      },
      15);
}

Buffer CoinCollect() {
  return Effect(
      0.8,
      [](const Writer& w, Rng&) {
        Tone t;
        t.wave = Wave::Square;
        t.freq = Note(83);  // B5 then E6
        t.duration = 0.06;
        t.amp = 0.3;
        t.env = {0.003, 0.2, 0.6, 0.01};
        AddTone(w, 0, t);
        // The second note reuses the wave and level of the first and starts at 0.065, just as the
        // first one's 0.06 seconds are over.
        t.freq = Note(88);
        t.duration = 0.05;
        t.env = {0.003, 0.12, 0.3, 0.1};
        AddTone(w, 0.065, t);
        AddBell(w, 0.065, Note(88), 0.12, 0.25);
      },
      16);
}

Buffer XpCollect() {
  return Effect(
      1.2,
      [](const Writer& w, Rng&) {
        const int notes[] = {88, 92, 95, 100};  // E G# B E, sparkling up
        // The bells start 50 ms apart but ring far longer, so they build up into a chord while the
        // tone below glides up an octave.
        for (int i = 0; i < 4; ++i) AddBell(w, 0.05 * i, Note(notes[i]), 0.25, 0.28);
        Tone t;
        t.freq = Note(76);
        t.freqEnd = Note(88);
        t.duration = 0.2;
        t.amp = 0.15;
        t.env = {0.01, 0.2, 0.2, 0.08};
        AddTone(w, 0, t);
      },
      17, 0.2f);
}

Buffer Jump() {
  return Effect(
      0.35,
      [](const Writer& w, Rng&) {
        Tone t;
        t.freq = 260;
        t.freqEnd = 720;
        t.duration = 0.15;
        t.amp = 0.5;
        t.env = {0.006, 0.2, 0.5, 0.04};
        t.vibratoHz = 18;
        t.vibratoDepth = 0.2;
        AddTone(w, 0, t);
        t.wave = Wave::Triangle;
        // Doubling both ends of the sweep keeps the overtone an octave above the main tone all the
        // way.
        t.freq *= 2;
        t.freqEnd *= 2;
        t.amp = 0.1;
        AddTone(w, 0, t);
      },
      18);
}

Buffer WaterDrown() {
  return Effect(
      1.4,
      [](const Writer& w, Rng& rng) {
        NoiseBurst splash;
        splash.duration = 0.05;
        splash.amp = 0.6;
        splash.env = {0.004, 0.25, 0, 0.15};
        splash.lowFrom = 5000;
        splash.lowTo = 350;
        AddNoise(w, 0, splash, rng);
        for (int i = 0; i < 12; ++i) {  // bubbles: little rising chirps
          Tone b;
          b.freq = rng.Range(300, 700);
          // The end is a multiple of the drawn start, at least 1.6 times, so each bubble rises
          // whatever its pitch.
          b.freqEnd = b.freq * rng.Range(1.6f, 2.4f);
          b.duration = rng.Range(0.03f, 0.06f);
          // Later bubbles are quieter: the factor goes from 1 for the first to about 0.31 for the
          // twelfth. Writing 16.0 keeps the division from being an integer one, which would give
          // 0.
          b.amp = rng.Range(0.12f, 0.25f) * (1 - i / 16.0);
          b.env = {0.004, 0.04, 0.2, 0.02};
          AddTone(w, 0.2 + 0.07 * i + rng.Range(0, 0.04f), b);
        }
      },
      19, 0.2f);
}

Buffer Counter() {
  return Effect(
      0.2,
      [](const Writer& w, Rng&) {
        Tone t;
        t.freq = 880;
        t.duration = 0.04;
        t.amp = 0.5;
        t.env = {0.003, 0.06, 0, 0.03};
        AddTone(w, 0, t);
        t.freq = 1760;
        t.amp = 0.15;
        AddTone(w, 0, t);
      },
      20);
}

Buffer QualifySmoke() {
  return Effect(
      1.4,
      [](const Writer& w, Rng& rng) {
        NoiseBurst n;
        n.duration = 0.15;
        n.amp = 0.6;
        n.env = {0.04, 0.2, 0, 0.12};
        // The falling cutoff turns the noise into a soft puff, and the two bells that follow are a
        // fifth apart, 80 ms after one another.
        n.lowFrom = 1800;
        n.lowTo = 250;
        AddNoise(w, 0, n, rng);
        AddBell(w, 0.08, Note(84), 0.18, 0.35);
        AddBell(w, 0.16, Note(91), 0.12, 0.35);
      },
      21, 0.2f);
}

Buffer Confetti() {
  return Effect(
      1.3,
      [](const Writer& w, Rng& rng) {
        NoiseBurst pop;
        pop.duration = 0.01;
        pop.amp = 0.6;
        pop.env = {0.001, 0.02, 0, 0.015};
        pop.lowFrom = pop.lowTo = 9000;
        pop.high = 1200;
        AddNoise(w, 0, pop, rng);
        Tone body;
        body.freq = 320;
        body.freqEnd = 110;
        body.duration = 0.04;
        body.amp = 0.45;
        body.env = {0.001, 0.05, 0, 0.03};
        AddTone(w, 0, body);
        for (int i = 0; i < 26; ++i) {  // sparkles drifting down
          // The product of two draws crowds the sparkles towards the start. It stays below 0.9, so
          // t stays below 0.93 and the level 1 - t remains positive.
          const double t = 0.03 + rng.Range(0, 0.9f) * rng.Range(0.3f, 1.0f);
          AddBell(w, t, rng.Range(2200, 5200), 0.06 * (1 - t), 0.12);
        }
      },
      22, 0.2f);
}

Buffer BallHit() {
  return Effect(
      0.35,
      [](const Writer& w, Rng& rng) {
        Tone t;
        t.freq = 240;
        t.freqEnd = 140;
        t.duration = 0.06;
        t.amp = 0.6;
        t.env = {0.002, 0.1, 0, 0.05};
        t.vibratoHz = 30;
        t.vibratoDepth = 0.3;
        AddTone(w, 0, t);
        // Eight milliseconds of noise mark the contact; the wobbling tone, with vibrato at 30 Hz,
        // is the ball itself.
        NoiseBurst n;
        n.duration = 0.008;
        n.amp = 0.3;
        n.env = {0.001, 0.01, 0, 0.01};
        n.lowFrom = n.lowTo = 3000;
        AddNoise(w, 0, n, rng);
      },
      23);
}

Buffer SlowHit() {
  return Effect(
      0.45,
      [](const Writer& w, Rng& rng) {
        Tone t;
        // Lower, longer and darker than FastHit: the tone starts at 135 Hz against 280, and the
        // noise at 1200 Hz against 6000.
        t.freq = 135;
        t.freqEnd = 85;
        t.wave = Wave::Triangle;
        t.duration = 0.08;
        t.amp = 0.6;
        t.env = {0.003, 0.12, 0, 0.08};
        AddTone(w, 0, t);
        NoiseBurst n;
        n.duration = 0.03;
        n.amp = 0.35;
        n.env = {0.002, 0.05, 0, 0.04};
        n.lowFrom = 1200;
        n.lowTo = 300;
        AddNoise(w, 0, n, rng);
      },
      24);
}

Buffer FastHit() {
  return Effect(
      0.35,
      [](const Writer& w, Rng& rng) {
        // The bright noise, cleared of lows under 700 Hz, gives the snap, and the short tone adds
        // weight beneath it.
        NoiseBurst n;
        n.duration = 0.012;
        n.amp = 0.6;
        n.env = {0.001, 0.03, 0, 0.02};
        n.lowFrom = 6000;
        n.lowTo = 2000;
        n.high = 700;
        AddNoise(w, 0, n, rng);
        Tone t;
        t.freq = 280;
        t.freqEnd = 150;
        t.duration = 0.05;
        t.amp = 0.5;
        t.env = {0.002, 0.06, 0, 0.04};
        AddTone(w, 0, t);
      },
      25);
}

Buffer SpinWheelTicks() {
  return Effect(
      0.07,
      [](const Writer& w, Rng& rng) {
        NoiseBurst n;
        n.duration = 0.004;
        n.amp = 0.5;
        // The attack takes less than a millisecond, so the 2 ms opening fade in Effect is what
        // shapes the start of the tick.
        n.env = {0.0008, 0.008, 0, 0.005};
        n.lowFrom = n.lowTo = 4500;
        n.high = 1500;
        AddNoise(w, 0, n, rng);
        Tone t;
        t.freq = 1900;
        t.duration = 0.004;
        t.amp = 0.3;
        t.env = {0.0008, 0.01, 0, 0.006};
        AddTone(w, 0, t);
      },
      26);
}

Buffer SpinWheelStop() {
  return Effect(
      2.6,
      [](const Writer& w, Rng&) {
        // The base partials would ring for 5.4 and 6 seconds, so the 2.6 second buffer ends them
        // and the closing fade takes them down to zero.
        AddBell(w, 0, Note(84), 0.4, 0.9);
        AddBell(w, 0.14, Note(91), 0.35, 1.0);
      },
      27, 0.2f);
}

Buffer ButtonClick() {
  return Effect(
      0.1,
      [](const Writer& w, Rng& rng) {
        Tone t;
        // Nearly an octave of fall within 20 ms is heard as a click rather than as a note.
        t.freq = 950;
        t.freqEnd = 520;
        t.duration = 0.02;
        t.amp = 0.5;
        t.env = {0.0015, 0.02, 0, 0.012};
        AddTone(w, 0, t);
        NoiseBurst n;
        n.duration = 0.003;
        n.amp = 0.15;
        n.env = {0.0008, 0.004, 0, 0.003};
        n.lowFrom = n.lowTo = 6000;
        AddNoise(w, 0, n, rng);
      },
      28);
}

Buffer PlayerHit() {
  return Effect(
      0.45,
      [](const Writer& w, Rng& rng) {
        Tone t;  // "oof": a throaty vowel falling in pitch
        t.freq = 230;
        t.freqEnd = 130;
        t.wave = Wave::Saw;
        t.duration = 0.16;
        t.amp = 0.5;
        t.env = {0.01, 0.15, 0.4, 0.05};
        // The low-pass takes the edge off the saw wave, so that it sounds more like a voice than a
        // buzzer.
        t.lowpass = 750;
        AddTone(w, 0, t);
        NoiseBurst n;
        n.duration = 0.02;
        n.amp = 0.3;
        n.env = {0.002, 0.04, 0, 0.03};
        n.lowFrom = 1500;
        n.lowTo = 400;
        AddNoise(w, 0, n, rng);
      },
      29);
}

// ---- Music loops.

struct Song {
  double bpm;
  int bars;
  std::vector<std::array<int, 3>> chords;  // one chord a bar (midi notes), repeated
  // In semitones, so -24 is two octaves down.
  int bassOctaveShift = -24;
  uint32_t seed;
};

struct Loop {
  Buffer buf;
  double beat;
  // The Writer points at this Loop's own buffer, so the Loop has to stay in place while its Writer
  // is in use.
  Writer w() { return Writer{buf, true}; }
};

Loop MakeLoop(const Song& s) {
  Loop l;
  l.beat = 60.0 / s.bpm;
  // Four beats to the bar: 4 bars at 100 bpm last 9.6 seconds, or 423360 samples. This length is
  // final, because the wrapping and the seam depend on it.
  l.buf.assign(static_cast<size_t>(Samples(s.bars * 4 * l.beat)), 0.0f);
  return l;
}

// Unlike Effect, this neither trims nor fades, since either would be heard at each repeat. The
// reverb comes first so that the mean and the peak are measured on the finished sound.
Buffer FinishLoop(Loop& l, float reverb) {
  Reverb(l.buf, reverb, true);
  // A DC cut would start from rest and leave a step at the seam; take the mean out instead.
  double mean = 0;
  for (float v : l.buf) mean += v;
  mean /= static_cast<double>(l.buf.size());
  for (float& v : l.buf) v -= static_cast<float>(mean);
  Normalise(l.buf);
  return l.buf;
}

// Picks melody notes from the chord and a pentatonic scale, stepping rather than leaping.
int MelodyNote(Rng& rng, const std::array<int, 3>& chord, int previous, bool strong) {
  // The chord notes, one and two octaves up, are open to each step; a weak step adds five scale
  // notes built on the chord's root, within 60 to 83.
  std::vector<int> pool;
  for (int c : chord)
    for (int octave : {12, 24}) pool.push_back(c + octave);
  if (!strong) {
    const int root = chord[0] % 12;
    for (int step : {0, 2, 4, 7, 9})
      for (int base : {60, 72}) pool.push_back(base + (root + step) % 12);
  }
  // Sorting fixes which note gets which draw below. A note that is in the pool twice gets two
  // draws, and so a better chance.
  std::sort(pool.begin(), pool.end());
  int best = pool[0];
  float bestScore = 1e9f;
  for (int p : pool) {
    // The lowest score wins: the distance from the previous note, a random 0 to 5, and a penalty
    // of 8 above note 86. From 72, note 76 scores 4 to 9 and 79 scores 7 to 12, so the nearer one
    // usually wins.
    const float score = static_cast<float>(std::abs(p - previous)) + rng.Range(0, 5) + (p > 86 ? 8 : 0);
    // The previous note is never repeated. Its draw has already been taken by then, so skipping it
    // doesn't shift the draws of the others.
    if (score < bestScore && p != previous) {
      bestScore = score;
      best = p;
    }
  }
  return best;
}

Buffer MenuMusic1() {  // easy-going, 100 bpm, C Am F G
  const Song s{100, 4, {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}, -24, 31};
  Loop l = MakeLoop(s);
  const Writer w = l.w();
  // Shaker and melody share this generator, so adding or removing a noise hit also changes the
  // melody notes after it.
  Rng rng(s.seed);
  int prev = 72;
  for (int bar = 0; bar < s.bars; ++bar) {
    const auto& chord = s.chords[bar % s.chords.size()];
    const double t0 = bar * 4 * l.beat;
    for (int n : chord) {  // a soft pad
      Tone pad;
      pad.freq = Note(n);
      pad.wave = Wave::Triangle;
      // The pad holds for the whole bar and its release runs on into the next; in the last bar the
      // Writer carries it round to the start.
      pad.duration = 4 * l.beat;
      pad.amp = 0.09;
      pad.env = {0.25, 1.2, 0.7, 0.3};
      AddTone(w, t0, pad);
    }
    for (int b = 0; b < 4; ++b) {
      Tone bass;
      // The fourth beat goes up seven semitones, to the fifth of the chord, and leads into the
      // next bar.
      bass.freq = Note(chord[0] + s.bassOctaveShift + (b == 3 ? 7 : 0));
      bass.duration = l.beat * 0.8;
      bass.amp = 0.3;
      bass.wave = Wave::Organ;
      bass.env = {0.01, 0.3, 0.5, 0.06};
      AddTone(w, t0 + b * l.beat, bass);
      if (b % 2 == 0) Kick(w, t0 + b * l.beat, 0.35);
      Shaker(w, t0 + (b + 0.5) * l.beat, 0.07, rng);
    }
    // Melody in eighths with rests.
    static const int rhythm[8] = {1, 0, 1, 1, 0, 1, 1, 0};
    for (int e = 0; e < 8; ++e) {
      // The pattern moves on by one eighth each bar, so bar 0 starts with a note and bar 1 with a
      // rest.
      if (!rhythm[(e + bar) % 8]) continue;
      // Even eighths fall on the beat and take chord notes only. The chosen note is carried over
      // the bar line, so the melody steps on from where it was.
      prev = MelodyNote(rng, chord, prev, e % 2 == 0);
      AddMallet(w, t0 + e * l.beat / 2, Note(prev), 0.22, 0.45);
    }
  }
  return FinishLoop(l, 0.3f);
}

Buffer MenuMusic2() {  // dreamy plucks, 92 bpm, F Dm Bb C
  const Song s{92, 4, {{65, 69, 72}, {62, 65, 69}, {58, 62, 65}, {60, 64, 67}}, -24, 32};
  Loop l = MakeLoop(s);
  const Writer w = l.w();
  Rng rng(s.seed);
  int prev = 77;
  for (int bar = 0; bar < s.bars; ++bar) {
    const auto& chord = s.chords[bar % s.chords.size()];
    const double t0 = bar * 4 * l.beat;
    static const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    // An eighth at 92 bpm lasts about 0.33 seconds and a pluck is held for 0.5, so neighbouring
    // notes ring into each other.
    for (int e = 0; e < 8; ++e) AddPluck(w, t0 + e * l.beat / 2, Note(chord[arp[e]]), 0.25, 0.5, rng);
    for (int b : {0, 2}) {
      Tone bass;
      bass.freq = Note(chord[0] - 24);
      bass.duration = l.beat * 1.6;
      bass.amp = 0.3;
      bass.env = {0.02, 0.6, 0.5, 0.1};
      AddTone(w, t0 + b * l.beat, bass);
    }
    for (int b = 0; b < 4; ++b) Shaker(w, t0 + (b + 0.5) * l.beat, 0.05, rng);
    Kick(w, t0, 0.3);
    // The bells come every three eighths, across the beat, and the one on the first beat alone is
    // tied to the chord notes.
    for (int q : {0, 3, 6}) {  // a slow bell line on top
      prev = MelodyNote(rng, chord, prev, q == 0);
      AddBell(w, t0 + q * l.beat / 2, Note(prev), 0.1, 0.6);
    }
  }
  return FinishLoop(l, 0.35f);
}

// Draws one bar: a kick on each beat, a clap or snare on the second and fourth, and a hat halfway
// between beats. Clap and snare take different numbers of draws from rng, so switching between
// them also changes a melody that shares it.
void DrumsFourOnTheFloor(const Writer& w, double t0, double beat, Rng& rng, bool clap) {
  for (int b = 0; b < 4; ++b) {
    Kick(w, t0 + b * beat, 0.5);
    if (b % 2 == 1) {
      if (clap) {
        for (int k = 0; k < 3; ++k) {  // a clap is a few quick bursts
          NoiseBurst n;
          n.duration = 0.004;
          n.amp = 0.3;
          n.env = {0.001, 0.02, 0, 0.03};
          n.lowFrom = n.lowTo = 5000;
          n.high = 1000;
          AddNoise(w, t0 + b * beat + 0.008 * k, n, rng);
        }
      } else {
        Snare(w, t0 + b * beat, 0.45, rng);
      }
    }
    Hat(w, t0 + (b + 0.5) * beat, 0.12, rng);
  }
}

Buffer RoundMusic1() {  // bright and driving, 128 bpm, G Em C D
  // Eight bars over four chords: the chords go round twice in a loop of 15 seconds.
  const Song s{128, 8, {{67, 71, 74}, {64, 67, 71}, {60, 64, 67}, {62, 66, 69}}, -24, 33};
  Loop l = MakeLoop(s);
  const Writer w = l.w();
  Rng rng(s.seed);
  int prev = 79;
  for (int bar = 0; bar < s.bars; ++bar) {
    const auto& chord = s.chords[bar % s.chords.size()];
    const double t0 = bar * 4 * l.beat;
    DrumsFourOnTheFloor(w, t0, l.beat, rng, false);
    for (int e = 0; e < 8; ++e) {  // bass eighths, octave jump on the off-beat
      Tone bass;
      bass.freq = Note(chord[0] - 24 + (e % 2 ? 12 : 0));
      bass.duration = l.beat * 0.4;
      bass.amp = 0.28;
      bass.wave = Wave::Saw;
      bass.lowpass = 600;
      bass.env = {0.005, 0.15, 0.4, 0.03};
      AddTone(w, t0 + e * l.beat / 2, bass);
    }
    for (int n : chord) {  // chord stabs on the off-beats
      for (int b = 0; b < 4; ++b) {
        Tone stab;
        stab.freq = Note(n);
        stab.wave = Wave::Square;
        stab.duration = 0.08;
        stab.amp = 0.05;
        stab.lowpass = 2500;
        stab.env = {0.004, 0.1, 0.3, 0.05};
        AddTone(w, t0 + (b + 0.5) * l.beat, stab);
      }
    }
    // The first four bars draw no melody notes, so prev still holds its starting value of 79 when
    // the lead comes in.
    if (bar >= 4) {  // the lead joins for the second half
      static const int rhythm[8] = {1, 0, 1, 1, 1, 0, 1, 0};
      for (int e = 0; e < 8; ++e) {
        if (!rhythm[e]) continue;
        // Taken only on sounding steps, so the distance is measured from the last note heard, not
        // from a rest.
        prev = MelodyNote(rng, chord, prev, e % 2 == 0);
        Tone lead;
        lead.freq = Note(prev);
        lead.wave = Wave::Square;
        lead.duration = l.beat * 0.4;
        lead.amp = 0.12;
        lead.lowpass = 3000;
        lead.env = {0.006, 0.2, 0.5, 0.05};
        lead.vibratoHz = 5;
        lead.vibratoDepth = 0.08;
        AddTone(w, t0 + e * l.beat / 2, lead);
      }
    }
  }
  return FinishLoop(l, 0.15f);
}

Buffer RoundMusic2() {  // tense arpeggios, 136 bpm, Am F C G
  const Song s{136, 4, {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}}, -24, 34};
  Loop l = MakeLoop(s);
  const Writer w = l.w();
  Rng rng(s.seed);
  for (int bar = 0; bar < s.bars; ++bar) {
    const auto& chord = s.chords[bar % s.chords.size()];
    const double t0 = bar * 4 * l.beat;
    DrumsFourOnTheFloor(w, t0, l.beat, rng, false);
    static const int arp[16] = {0, 1, 2, 1, 0, 2, 1, 2, 0, 1, 2, 1, 2, 1, 0, 1};
    for (int k = 0; k < 16; ++k) {
      Tone a;
      a.freq = Note(chord[arp[k]] + 12);
      a.wave = Wave::Saw;
      // A sixteenth at 136 bpm is about 0.11 seconds; sounding for 60 percent of it keeps the
      // notes apart.
      a.duration = l.beat / 4 * 0.6;
      a.amp = 0.1;
      // The cutoff opens and closes once a bar: 1800 Hz at the first sixteenth, 3000 at the ninth
      // and about 2030 at the last.
      a.lowpass = 1800 + 1200 * std::sin(kPi * k / 16.0);
      a.env = {0.003, 0.08, 0.3, 0.03};
      AddTone(w, t0 + k * l.beat / 4, a);
    }
    for (int b = 0; b < 4; ++b) {
      Tone bass;
      bass.freq = Note(chord[0] - 24);
      bass.duration = l.beat * 0.7;
      bass.amp = 0.3;
      bass.wave = Wave::Organ;
      bass.env = {0.006, 0.2, 0.5, 0.04};
      AddTone(w, t0 + b * l.beat, bass);
    }
  }
  return FinishLoop(l, 0.15f);
}

Buffer RoundMusic3() {  // bouncy marimba, 120 bpm, D Bm G A
  const Song s{120, 8, {{62, 66, 69}, {59, 62, 66}, {55, 59, 62}, {57, 61, 64}}, -24, 35};
  Loop l = MakeLoop(s);
  const Writer w = l.w();
  Rng rng(s.seed);
  int prev = 74;
  for (int bar = 0; bar < s.bars; ++bar) {
    const auto& chord = s.chords[bar % s.chords.size()];
    const double t0 = bar * 4 * l.beat;
    DrumsFourOnTheFloor(w, t0, l.beat, rng, true);
    for (int b = 0; b < 4; ++b) {  // oom-pah bass
      Tone bass;
      // Root on the first and third beats, the chord's top note on the others: for the first chord
      // that is note 38, then 45.
      bass.freq = Note((b % 2 ? chord[2] : chord[0]) - 24);
      bass.duration = l.beat * 0.45;
      bass.amp = 0.3;
      bass.env = {0.005, 0.2, 0.4, 0.04};
      AddTone(w, t0 + b * l.beat, bass);
    }
    static const int rhythm[16] = {1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1};
    for (int k = 0; k < 16; ++k) {
      if (!rhythm[k]) continue;
      // The four sixteenths that fall on a beat are limited to chord notes; those between may use
      // the scale as well.
      prev = MelodyNote(rng, chord, prev, k % 4 == 0);
      AddMallet(w, t0 + k * l.beat / 4, Note(prev), 0.2, 0.25);
    }
  }
  return FinishLoop(l, 0.2f);
}

// ---- Output.

bool Write(const std::filesystem::path& path, const Buffer& buf) {
  std::vector<uint8_t> out;
  // The bytes go out lowest first, as WAV requires, whatever the byte order of the machine.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  const uint32_t bytes = static_cast<uint32_t>(buf.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // RIFF counts everything after its first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, plus the samples.
  put32(36 + bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  // Format 1 is plain PCM, and the next 1 is the single channel. The byte rate and the block size
  // of 2 below follow from one 16-bit channel, so these fields have to change together.
  put16(1);
  put16(1);
  put32(kRate);
  put32(kRate * 2);
  put16(2);
  put16(16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(bytes);
  for (float v : buf) {
    // Clamping comes first, because a value beyond the 16-bit range would wrap to the opposite
    // sign. A normalised peak of 0.891 becomes about 29196.
    const long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    put16(static_cast<uint16_t>(static_cast<int16_t>(s)));
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: clip_synth OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // An existing directory is no error here. The error_code form reports a failure through ec
  // instead of throwing.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "clip_synth: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  // The name becomes the file name and the line in the stamp, and the order here is the order of
  // rendering. A new recipe has no effect until it is added to this table.
  const std::vector<std::pair<std::string_view, Buffer (*)()>> clips{
      {"WinSound", WinSound},
      {"LostSound", LostSound},
      {"Grab", Grab},
      {"Throw", Throw},
      {"FootStep", FootStep},
      {"CoinCollect", CoinCollect},
      {"XpCollect", XpCollect},
      {"Jump", Jump},
      {"WaterDrown", WaterDrown},
      {"Counter", Counter},
      {"QualifySmoke", QualifySmoke},
      {"Confetti", Confetti},
      {"BallHit", BallHit},
      {"SlowHit", SlowHit},
      {"FastHit", FastHit},
      {"SpinWheelTicks", SpinWheelTicks},
      {"SpinWheelStop", SpinWheelStop},
      {"ButtonClick", ButtonClick},
      {"PlayerHit", PlayerHit},
      {"MenuMusic1", MenuMusic1},
      {"MenuMusic2", MenuMusic2},
      {"RoundMusic1", RoundMusic1},
      {"RoundMusic2", RoundMusic2},
      {"RoundMusic3", RoundMusic3},
  };
  // Every name the game asks for must be made here.
  auto made = [&](std::string_view name) {
    return std::any_of(clips.begin(), clips.end(), [&](const auto& c) { return c.first == name; });
  };
  // Checked before anything is rendered, so a missing recipe stops the run before any clip is
  // written. The three lists are copied into vectors of one type so that a single loop can walk
  // them.
  for (const auto& group :
       {std::vector<std::string_view>(wobble::ClipNames::kEffects.begin(), wobble::ClipNames::kEffects.end()),
        std::vector<std::string_view>(wobble::ClipNames::kMenuMusic.begin(),
                                      wobble::ClipNames::kMenuMusic.end()),
        std::vector<std::string_view>(wobble::ClipNames::kRoundMusic.begin(),
                                      wobble::ClipNames::kRoundMusic.end())}) {
    for (std::string_view name : group) {
      if (!made(name)) {
        // A string_view need not end in a zero byte, so its length is passed along.
        std::fprintf(stderr, "clip_synth: no recipe for %.*s\n", static_cast<int>(name.size()), name.data());
        return 1;
      }
    }
  }
  std::string stamp;
  for (const auto& [name, make] : clips) {
    const Buffer buf = make();
    const std::filesystem::path path = dir / (std::string(name) + ".wav");
    if (!Write(path, buf)) {
      std::fprintf(stderr, "clip_synth: cannot write %s\n", path.c_str());
      return 1;
    }
    // One line for each clip, with its name and its number of samples.
    stamp += std::string(name) + " " + std::to_string(buf.size()) + "\n";
  }
  // Written after the last clip, so a run that stops at a failed clip doesn't reach the stamp.
  std::ofstream f(dir / std::string(wobble::ClipBank::kStampFile), std::ios::trunc);
  f << stamp;
  return f ? 0 : 1;
}
