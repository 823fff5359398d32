/*
 * Launches the game binary through posix_spawn, with no shell and no wait, so the caller owns the
 * returned pid and has to reap it with waitpid.
 */
#include "child_game.hpp"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace wobble {

pid_t SpawnGame(const std::vector<std::string>& args, int out) {
  std::vector<std::string> all{WOBBLE_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, which must neither grow nor go away until
  // posix_spawn has returned.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (out >= 0)
    posix_spawn_file_actions_adddup2(&actions, out, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace wobble
