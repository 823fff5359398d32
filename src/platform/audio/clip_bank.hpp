#pragma once
// Named clips as WAV files <name>.wav in one folder, generated at build time (the game's by
// tools/clip_synth into <build>/assets/audio/). The bank loads only the names it was given.
//
// The folder is found, in this order: $WOBBLE_AUDIO_DIR; the first assets/audio folder holding the stamp
// file beside or above the running executable (so build/wobble, build/tests/... and build/bench/... all
// find build/assets/audio); the repository's assets/audio. Clips load on first use and stay loaded until
// dropped unused.
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace wobble::ClipBank {

// Written last by the generator into the folder it fills.
inline constexpr std::string_view kStampFile = "clips.stamp";

std::filesystem::path Directory();
void SetDirectory(const std::filesystem::path& dir);  // forgets clips loaded from the old folder

// Names the bank may load; any other name reads as missing, so a stray name cannot reach an arbitrary
// file. The game gives its names at start-up.
void AddNames(std::span<const std::string_view> names);

// A clip by name; null with one log line per missing name.
ClipPtr Get(std::string_view name);
bool Has(std::string_view name);
// The clips of those names that load, in their order.
std::vector<ClipPtr> GetAll(std::span<const std::string_view> names);

// Forgets the loaded clips nobody else holds (they load again on their next use); returns how many.
int DropUnused();

}  // namespace wobble::ClipBank
