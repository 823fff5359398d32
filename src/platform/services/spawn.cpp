/*
 * Gathers redirections and attributes for one posix_spawnp call and returns without waiting, so
 * the caller must reap the child.
 */
#include "platform/services/spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <cerrno>

extern char** environ;

namespace wobble {

pid_t SpawnQuiet(const std::vector<std::string>& argv, int* error) {
  if (argv.empty()) {
    if (error) *error = EINVAL;
    return -1;
  }
  // These pointers borrow from argv, which outlives the call; the closing null ends the list.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  // An ignored signal would stay ignored across exec unless reset here.
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  // An attribute set above takes effect only if its flag is given.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  // The error comes back as the result, not in errno; a name without a slash is looked up in PATH.
  const int err = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    if (error) *error = err;
    return -1;
  }
  return pid;
}

}  // namespace wobble
