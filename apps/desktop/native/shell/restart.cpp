/*
 * Launches the program as a separate process without waiting for it or passing on this process's
 * arguments; the current process keeps running, and ending it is up to the caller.
 */
#include "shell/restart.h"

#include "shell/program_path.h"

#include <spawn.h>

#include <cstring>

extern char** environ;

namespace vantorix::shell {

std::expected<void, std::string> start_program_anew() {
  auto program = program_path();
  if (!program) return std::unexpected("cannot find the program to restart: " + program.error());
  std::string path = program->string();
  char* argv[] = {path.data(), nullptr};
  pid_t child = 0;
  const int failed = ::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawn returns the error number instead of setting errno.
  if (failed != 0) return std::unexpected("cannot start " + path + ": " + std::strerror(failed));
  return {};
}

}  // namespace vantorix::shell
