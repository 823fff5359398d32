#pragma once
// Every named clip of the game, synthesised at build time by tools/clip_synth into <build>/assets/audio/.
//
// The folder is found, in this order: $WOBBLE_AUDIO_DIR; the first assets/audio folder holding the
// synthesiser's stamp file beside or above the running executable (so build/wobble, build/tests/... and
// build/bench/... all find build/assets/audio); the repository's assets/audio. Clips load on first use and
// stay loaded.
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace wobble::ClipBank {

std::filesystem::path Directory();
void SetDirectory(const std::filesystem::path& dir);  // forgets clips loaded from the old folder

// A clip by name (effects and music alike); null with one log line per missing name.
ClipPtr Get(std::string_view name);
bool Has(std::string_view name);

// The effect clips by name (WinSound, LostSound, Grab, ...), the menu loops and the round loops.
std::vector<std::string_view> EffectNames();
std::vector<ClipPtr> MenuMusic();
std::vector<ClipPtr> RoundMusic();

}  // namespace wobble::ClipBank
