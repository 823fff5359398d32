// The game's generated clips in the clip bank: every effect short, normalised and free of clicks, every
// music loop long and seamless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/clip_bank.hpp"
#include "services/clip_names.hpp"

namespace wobble {
namespace {

float Peak(const AudioClip& c) {
  int peak = 0;
  for (int16_t s : c.samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak / 32767.0f;
}

float Rms(const AudioClip& c) {
  double sum = 0;
  for (int16_t s : c.samples()) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / std::max<size_t>(1, c.samples().size())) / 32767.0);
}

float At(const AudioClip& c, size_t i) {
  return c.samples()[i] / 32767.0f;
}

float WindowRms(const AudioClip& c, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(At(c, i)) * At(c, i);
  return static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<size_t>(1, to - from))));
}

TEST(ClipBankTest, HoldsEveryEffectPleasantlyShapedAndNormalised) {
  ASSERT_EQ(ClipNames::kEffects.size(), 19u);
  for (std::string_view name : ClipNames::kEffects) {
    SCOPED_TRACE(std::string(name));
    ClipPtr clip = ClipBank::Get(name);
    ASSERT_NE(clip, nullptr) << "looked in " << ClipBank::Directory();
    EXPECT_EQ(clip->name(), name);
    EXPECT_EQ(clip->sampleRate(), 44100);
    EXPECT_GT(clip->length(), 0.02f);
    EXPECT_LT(clip->length(), 3.0f);          // effects are short
    EXPECT_NEAR(Peak(*clip), 0.891f, 0.01f);  // normalised to -1 dBFS
    EXPECT_GT(Rms(*clip), 0.02f);             // and not a near-silent file
    // No click at either end: silence at the edges, quiet in the first half millisecond (the sound ramps
    // in) and in the last two (it has faded out).
    const size_t n = clip->frames();
    EXPECT_LT(std::fabs(At(*clip, 0)), 0.005f);
    EXPECT_LT(std::fabs(At(*clip, n - 1)), 0.005f);
    EXPECT_LT(WindowRms(*clip, 0, 22), 0.15f);
    EXPECT_LT(WindowRms(*clip, n - 88, n), 0.05f);
  }
}

TEST(ClipBankTest, MusicLoopsAreLongAndSeamless) {
  const auto menu = ClipBank::GetAll(ClipNames::kMenuMusic);
  const auto round = ClipBank::GetAll(ClipNames::kRoundMusic);
  EXPECT_EQ(menu.size(), 2u);
  EXPECT_EQ(round.size(), 3u);
  std::vector<ClipPtr> all = menu;
  all.insert(all.end(), round.begin(), round.end());
  for (const ClipPtr& clip : all) {
    ASSERT_NE(clip, nullptr);
    SCOPED_TRACE(clip->name());
    EXPECT_GT(clip->length(), 5.0f);
    EXPECT_LT(clip->length(), 30.0f);
    EXPECT_NEAR(Peak(*clip), 0.891f, 0.01f);
    // The step from the last sample back to the first is no bigger than the steps around it.
    const size_t n = clip->frames();
    float around = 0;
    for (size_t i = 0; i < 200; ++i) {
      around = std::max(around, std::fabs(At(*clip, i + 1) - At(*clip, i)));
      around = std::max(around, std::fabs(At(*clip, n - 1 - i) - At(*clip, n - 2 - i)));
    }
    EXPECT_LE(std::fabs(At(*clip, 0) - At(*clip, n - 1)), 1.5f * around + 1e-4f);
  }
}

}  // namespace
}  // namespace wobble
