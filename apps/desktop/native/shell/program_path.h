#pragma once
// The path of the installed program: the application image's when running from one (APPIMAGE),
// else the running executable's, as it was when the process started.

#include <expected>
#include <filesystem>
#include <string>

namespace vantorix::shell {

// Fails with the system's text when the running executable's path could not be found at start.
std::expected<std::filesystem::path, std::string> program_path();

}  // namespace vantorix::shell
