#pragma once
// The command line with which an outside MCP client starts this program's mcp mode.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorix {

struct LaunchCommand {
  std::string command;
  std::vector<std::string> args;
};

// From the program's path and the launcher words (VANTORIX_MCP_LAUNCHER, split on white space).
LaunchCommand build_launch_command(std::string program, std::string_view launcher);

// Splits on every Unicode white-space character; no empty words.
std::vector<std::string> split_on_white_space(std::string_view text);

// Reads APPIMAGE, the running executable's path and VANTORIX_MCP_LAUNCHER; fails when the
// executable's path cannot be found.
std::expected<LaunchCommand, std::string> launch_command_from_environment();

}  // namespace vantorix
