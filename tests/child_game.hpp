#pragma once
// The real game as a child process, for tests of what survives a process that is killed.
#include <sys/types.h>

#include <string>
#include <vector>

namespace wobble {

// Starts the game binary with these arguments (after the program name); its standard output goes to `out`
// (or nowhere), its standard error nowhere. -1 when it could not be started.
pid_t SpawnGame(const std::vector<std::string>& args, int out = -1);

}  // namespace wobble
