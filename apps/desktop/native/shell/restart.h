#pragma once
// Starting the installed program anew after an update: the application image when running from
// one, else the executable.

#include <expected>
#include <string>

namespace vantorix::shell {

// Starts the program as a new process with this process's environment; fails with the reason.
std::expected<void, std::string> start_program_anew();

}  // namespace vantorix::shell
