// Test helper: puts a new file in its own program file's place, as an installed update does, then
// prints the command line that the assistant's set-up help would show.
//   program_path_probe NEW_FILE OWN_PROGRAM_FILE

#include "app/launch_command.h"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (std::rename(argv[1], argv[2]) != 0) return 3;
  auto launch = vantorix::launch_command_from_environment();
  if (!launch) {
    std::cout << "error: " << launch.error() << '\n';
    return 1;
  }
  std::cout << launch->command;
  for (const auto& arg : launch->args) std::cout << ' ' << arg;
  std::cout << '\n';
}
