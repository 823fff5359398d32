// The device memory service: /proc/meminfo read from sample texts, the desktop low-memory check on the
// virtual clock, SDL's low-memory event, the allocator's statistics and the unloading of unused assets.
#include "platform/services/memory.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/clip_bank.hpp"
#include "platform/input/event_pump.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/scene/template_loader.hpp"

namespace wobble {
namespace {

// Puts the caller's line between MemFree and Buffers, so a reader has to pass over other entries
// to find it. The newline after it is added here, so callers leave it out.
std::string MemInfo(const std::string& availableLine) {
  return "MemTotal:       16303252 kB\n"
         "MemFree:         1182616 kB\n" +
         availableLine +
         "\n"
         "Buffers:          402344 kB\n"
         "Cached:          6129352 kB\n";
}

TEST(MemInfoTest, MemAvailableIsReadFromTheTextInBytes) {
  struct Case {
    const char* name;
    std::string text;
    // Empty when the text gives no usable figure, which keeps that case apart from a true reading
    // of zero bytes.
    std::optional<uint64_t> bytes;
  };
  // The number in the text is in kB, so 9541220 must come back as 9541220 * 1024 = 9770209280. The
  // largest row holds 2^64 - 1, which still fits in 64 bits by itself but would wrap once
  // multiplied by 1024, so no value is expected.
  const Case cases[] = {
      {"a kernel's text", MemInfo("MemAvailable:    9541220 kB"), 9541220ull * 1024},
      {"tabs and CR LF", "MemTotal: 1 kB\r\nMemAvailable:\t2048 kB\r\n", 2048ull * 1024},
      {"the last line without its newline", "MemFree: 5 kB\nMemAvailable: 7 kB", 7ull * 1024},
      {"no such line (old kernels)", MemInfo("SwapCached:          0 kB"), std::nullopt},
      {"a look-alike name", MemInfo("MemAvailableX:   9541220 kB"), std::nullopt},
      {"no number", MemInfo("MemAvailable:   kB"), std::nullopt},
      {"another unit", MemInfo("MemAvailable:    9317 MB"), std::nullopt},
      {"too large to be bytes", MemInfo("MemAvailable: 18446744073709551615 kB"), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DeviceMemory::ParseMemAvailable(c.text), c.bytes);
  }
}

class MemoryWarningTest : public ::testing::Test {
 protected:
  // The settings are saved before any test changes them, because TearDown puts them back. The
  // subscription captures this fixture and so has to end with it, through id_.
  void SetUp() override {
    Logger::SetEcho(false);
    saved_ = Settings::Get();
    id_ = DeviceMemory::SubscribeLowMemory([this] { ++warnings_; });
    DeviceMemory::SetMemInfoSource([this]() -> std::optional<std::string> {
      // The text is built anew at each read from the current availableMB_, so a test can change
      // the memory between checks: 400 becomes 409600 kB.
      ++reads_;
      return MemInfo("MemAvailable: " + std::to_string(availableMB_ * 1024) + " kB");
    });
  }
  void TearDown() override {
    DeviceMemory::UnsubscribeLowMemory(id_);
    Settings::Replace(saved_);
    Logger::SetEcho(true);
  }
  void SetLimit(int mb) {
    Settings s = saved_;
    s.lowMemoryMB = mb;
    Settings::Replace(s);
  }
  // Runs whole frames of 1/60 s without waiting in real time. Adding 0.5 rounds to the nearest
  // frame, so a product just under a whole number loses none: 4.9 s is 294 frames and 5 s is 300.
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) app_.Step(1 / 60.0f);
  }

  App app_;
  Settings saved_;
  int id_ = 0;
  int warnings_ = 0;
  int reads_ = 0;
  int availableMB_ = 0;
};

// One check every 5 s; a warning when the memory goes below the line, none while it stays there.
TEST_F(MemoryWarningTest, TheDesktopCheckWarnsOnceEachTimeMemoryDropsBelowTheSetting) {
  SetLimit(500);
  availableMB_ = 400;
  Seconds(4.9f);
  EXPECT_EQ(reads_, 0) << "nothing is read before 5 s";
  EXPECT_EQ(warnings_, 0);
  // 294 + 12 = 306 frames, just past the first check at 300. The six spare frames keep each later
  // 5 s step clear of the boundary, with one check inside it.
  Seconds(0.2f);
  EXPECT_EQ(reads_, 1);
  EXPECT_EQ(warnings_, 1);

  struct Step {
    int availableMB;
    int warningsAfter;
  };
  // 300 and 499 stay below the line after the first warning, and 500 is not below it. After 700
  // the drop to 450 is a new one and warns, while 100 only continues it.
  const Step steps[] = {{300, 1}, {499, 1}, {500, 1}, {700, 1}, {450, 2}, {100, 2}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.availableMB);
    availableMB_ = s.availableMB;
    Seconds(5);
    EXPECT_EQ(warnings_, s.warningsAfter);
  }
  // One read from the first check and one from each of the six steps.
  EXPECT_EQ(reads_, 7);
}

TEST_F(MemoryWarningTest, TheSettingAtZeroReadsNothingAndNeverWarns) {
  SetLimit(0);
  availableMB_ = 1;
  // Long enough for three checks, with 1 MB left, which is below any larger limit.
  Seconds(16);
  EXPECT_EQ(reads_, 0);
  EXPECT_EQ(warnings_, 0);
}

TEST_F(MemoryWarningTest, SdlsLowMemoryEventWarnsAtOnce) {
  SDL_Event e{};
  e.type = SDL_APP_LOWMEMORY;
  // No frame is stepped here, so the warning cannot come from the timed check.
  EventPump::Dispatch(e);
  EXPECT_EQ(warnings_, 1);
  e.type = SDL_APP_WILLENTERBACKGROUND;
  EventPump::Dispatch(e);
  EXPECT_EQ(warnings_, 1);
}

TEST(AllocatorStatsTest, InUseBytesFollowAllocationsWithinWhatIsReserved) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator replaces the C allocator whose arenas this reads";
#endif
  const DeviceMemory::AllocatorStats before = DeviceMemory::ReadAllocator();
  // Small blocks come from the arenas (large ones are mapped on their own and left out).
  std::vector<std::unique_ptr<char[]>> blocks;
  for (int i = 0; i < 32768; ++i) blocks.emplace_back(new char[256]);
  const DeviceMemory::AllocatorStats held = DeviceMemory::ReadAllocator();
  // The blocks hold 8 << 20 bytes; asking for 7 << 20 leaves 1 MB of slack for other memory freed
  // in between.
  EXPECT_GE(held.allocated, before.allocated + (7u << 20)) << "32768 blocks of 256 bytes are 8 MB";
  EXPECT_GE(held.reserved, held.allocated);
  blocks.clear();
  const DeviceMemory::AllocatorStats freed = DeviceMemory::ReadAllocator();
  EXPECT_LE(freed.allocated + (7u << 20), held.allocated);
  DeviceMemory::Trim();
  // Equality is allowed, since a trim may find nothing to give back.
  EXPECT_LE(DeviceMemory::ReadAllocator().reserved, freed.reserved);
}

TEST(UnusedAssetsTest, OnlyTemplatesAndClipsNobodyHoldsAreUnloaded) {
  App app;
  Logger::SetEcho(false);
  std::shared_ptr<Template> heldTemplate = Templates::LoadNow("Bot");
  ASSERT_TRUE(heldTemplate);
  // The returned pointer is dropped at the end of the statement, so this test keeps no hold on the
  // template.
  ASSERT_TRUE(Templates::LoadNow("SmokePuff"));
  const ClipPtr heldClip = ClipBank::Get("Jump");
  // A weak pointer watches the clip without keeping it alive. That it has not expired below shows
  // that something other than the test still holds it.
  const std::weak_ptr<const AudioClip> looseClip = ClipBank::Get("Counter");
  ASSERT_TRUE(heldClip);
  ASSERT_FALSE(looseClip.expired());

  // SmokePuff and Counter make two; the count may be higher if other unused assets were loaded.
  EXPECT_GE(DeviceMemory::UnloadUnusedAssets(), 2);
  EXPECT_EQ(Templates::Cached("Bot"), heldTemplate);
  EXPECT_FALSE(Templates::Cached("SmokePuff"));
  EXPECT_EQ(ClipBank::Get("Jump"), heldClip);
  EXPECT_TRUE(looseClip.expired());
  EXPECT_TRUE(Templates::LoadNow("SmokePuff")) << "an unloaded template loads again";
  EXPECT_TRUE(ClipBank::Get("Counter")) << "and an unloaded clip";
  Logger::SetEcho(true);
}

}  // namespace
}  // namespace wobble
