/*
 * Builds the command line from the program's own path and the optional launcher words. Without
 * words the program is the command itself; with words the first one is the command, and the
 * program's path follows the rest as an argument. In both cases "mcp" comes last.
 */
#include "app/launch_command.h"

#include "base/utf8.h"
#include "shell/program_path.h"

#include <cstdlib>
#include <utility>

namespace vantorix {
namespace {

std::optional<std::string> utf8_env(const char* name) {
  const char* value = std::getenv(name);
  // A value that is not UTF-8 counts as unset, so the caller falls back to no launcher.
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::vector<std::string> split_on_white_space(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = code_point_at(text, i);
    if (is_white_space(code)) {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      // Copies the character's original bytes; the decoded code point serves only the white-space
      // test.
      word.append(text.substr(i, length));
    }
    i += length;
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

LaunchCommand build_launch_command(std::string program, std::string_view launcher) {
  auto words = split_on_white_space(launcher);
  if (words.empty()) return {std::move(program), {"mcp"}};
  LaunchCommand launch{words.front(), {}};
  launch.args.assign(words.begin() + 1, words.end());
  launch.args.push_back(std::move(program));
  launch.args.push_back("mcp");
  return launch;
}

std::expected<LaunchCommand, std::string> launch_command_from_environment() {
  auto program = shell::program_path();
  if (!program) return std::unexpected(program.error());
  return build_launch_command(to_utf8_lossy(program->native()), utf8_env("VANTORIX_MCP_LAUNCHER").value_or(""));
}

}  // namespace vantorix
