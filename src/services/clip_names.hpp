#pragma once
// The names of the game's generated clips, shared by the clip synthesiser (tools/clip_synth) and the sound
// manager. Each is a WAV file <name>.wav in the clip bank's folder; clip_names.cpp hands them to the bank.
#include <array>
#include <string_view>

namespace wobble::ClipNames {

inline constexpr std::array<std::string_view, 19> kEffects{
    "WinSound", "LostSound",      "Grab",          "Throw",        "FootStep",  "CoinCollect", "XpCollect",
    "Jump",     "WaterDrown",     "Counter",       "QualifySmoke", "Confetti",  "BallHit",     "SlowHit",
    "FastHit",  "SpinWheelTicks", "SpinWheelStop", "ButtonClick",  "PlayerHit",
};

// Loops of a few bars each, seamless end to start.
inline constexpr std::array<std::string_view, 2> kMenuMusic{"MenuMusic1", "MenuMusic2"};
inline constexpr std::array<std::string_view, 3> kRoundMusic{"RoundMusic1", "RoundMusic2", "RoundMusic3"};

}  // namespace wobble::ClipNames
