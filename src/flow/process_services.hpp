#pragma once
// The services that live as long as the process: the roster and tournament keeper, sound, vibration, the
// rewarded videos and the memory watchdog. The splash screen creates them first thing, so every start meets
// them in the same order; a round started straight from the command line (or a test) makes the missing ones
// itself.
// The connectivity watch and the ping test are among them.
namespace wobble {

void EnsureProcessServices();

}  // namespace wobble
