#include "app/launch_command.h"

#include "shell/utf8.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace vantorix {
namespace {

// Decodes one UTF-8 code point at i (the text is valid UTF-8) and answers its length.
std::size_t decode(std::string_view text, std::size_t i, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return length;
}

// The characters with the Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::optional<std::string> utf8_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::vector<std::string> split_on_white_space(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const auto length = decode(text, i, code);
    if (is_white_space(code)) {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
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
  std::string program;
  if (auto image = utf8_env("APPIMAGE")) {
    program = std::move(*image);
  } else {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected(error.message());
    program = to_utf8_lossy(executable.native());
  }
  return build_launch_command(std::move(program), utf8_env("VANTORIX_MCP_LAUNCHER").value_or(""));
}

}  // namespace vantorix
