#include "export/path_component.h"

#include "shell/utf8.h"

#include <vector>

namespace vantorix {
namespace {

bool must_be_replaced(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  return std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos;
}

// One character with the place of its bytes in the cleaned text.
struct Character {
  char32_t code;
  std::size_t begin;
  std::size_t end;
};

std::vector<Character> characters_of(std::string_view text) {
  std::vector<Character> characters;
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = code_point_at(text, i);
    characters.push_back({code, i, i + length});
    i += length;
  }
  return characters;
}

std::string_view trim_white_space(std::string_view text) {
  const auto characters = characters_of(text);
  std::size_t first = 0;
  std::size_t last = characters.size();
  while (first < last && is_white_space(characters[first].code)) ++first;
  while (last > first && is_white_space(characters[last - 1].code)) --last;
  if (first == last) return {};
  return text.substr(characters[first].begin, characters[last - 1].end - characters[first].begin);
}

}  // namespace

std::optional<std::string> clean_path_component(std::string_view name) {
  std::string replaced;
  std::size_t count = 0;
  for (std::size_t i = 0; i < name.size() && count < kMaxComponentLength; ++count) {
    const auto [code, length] = code_point_at(name, i);
    if (must_be_replaced(code)) {
      replaced += '_';
    } else {
      replaced.append(name.substr(i, length));
    }
    i += length;
  }
  std::string_view text = trim_white_space(replaced);
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  text = trim_white_space(text);
  if (text.empty() || text == "." || text == "..") return std::nullopt;
  return std::string(text);
}

}  // namespace vantorix
