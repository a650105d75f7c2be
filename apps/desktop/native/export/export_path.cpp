#include "export/export_path.h"

#include "export/path_component.h"
#include "shell/utf8.h"

namespace vantorix {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool is_header_text(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
  }
  return true;
}

}  // namespace

std::expected<std::string, std::string> percent_decode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    const int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::unexpected("bad escape at " + std::to_string(i));
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

std::expected<std::filesystem::path, std::string> export_relative_path(std::string_view header) {
  if (!is_header_text(header)) return std::unexpected("the path header holds a byte outside visible ASCII");
  auto decoded = percent_decode(header);
  if (!decoded) return std::unexpected("the path header has a " + decoded.error());
  if (!is_valid_utf8(*decoded)) return std::unexpected("the path is not UTF-8");
  if (decoded->find_first_of("\\:") != std::string::npos) return std::unexpected("the path holds \"\\\" or \":\"");
  std::filesystem::path relative;
  std::string_view rest = *decoded;
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || clean_path_component(part) != part) {
      return std::unexpected("the path component \"" + std::string(part) + "\" is not a clean name");
    }
    relative /= std::string(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return relative;
}

}  // namespace vantorix
