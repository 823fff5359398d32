#pragma once
// Starting a helper program by argument vector (never a shell), its standard streams on /dev/null, with
// default signals and a process group of its own, so that a signal the game ignores, or a Ctrl-C meant for
// it, does not reach the helper.
#include <sys/types.h>

#include <string>
#include <vector>

namespace wobble {

// The child's id, or -1 with the cause (an errno value) in *error.
pid_t SpawnQuiet(const std::vector<std::string>& argv, int* error = nullptr);

}  // namespace wobble
