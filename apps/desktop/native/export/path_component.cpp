/*
 * Cleans one file or folder name and puts count suffixes on names already clean. Cleaning runs in
 * a fixed order: forbidden characters are replaced, the result is cut to the limits, and the ends
 * are trimmed last, since a cut can expose a blank or a point. Lengths are counted in code points
 * and in bytes, and cuts fall between characters, so well-formed UTF-8 stays well-formed.
 */
#include "export/path_component.h"

#include "base/utf8.h"

#include <algorithm>
#include <vector>

namespace vantorix {
namespace {

// The ranges are the control characters below the blank, then DEL and the C1 controls up to
// U+009F.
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

// The length of a short extension at the end ("." and 1 to 10 ASCII letters or digits after a
// stem), 0 when there is none.
std::size_t extension_length(const std::vector<Character>& characters) {
  const std::size_t most = std::min<std::size_t>(characters.size(), 11);
  for (std::size_t length = 2; length <= most; ++length) {
    const char32_t code = characters[characters.size() - length].code;
    if (code == U'.') return length < characters.size() ? length : 0;
    const bool ascii_alphanumeric =
        (code >= U'0' && code <= U'9') || (code >= U'A' && code <= U'Z') || (code >= U'a' && code <= U'z');
    if (!ascii_alphanumeric) return 0;
  }
  return 0;
}

// The text cut to the characters and bytes a name may have; the stem is cut, the extension kept.
std::string fit_within_limits(const std::string& text) {
  const auto characters = characters_of(text);
  if (characters.size() <= kMaxComponentLength && text.size() <= kMaxComponentBytes) return text;
  const std::size_t extension = extension_length(characters);
  // Without an extension this is the end of the text, so its byte count is 0 and the last substr
  // adds nothing.
  const std::size_t extension_begin = extension == 0 ? text.size() : characters[characters.size() - extension].begin;
  const std::size_t extension_bytes = text.size() - extension_begin;
  std::size_t kept = 0;
  // Takes stem characters while the count, the stem and the bytes allow it, with room held back
  // for the extension. For 70 emoji of four bytes and ".pdf", 62 give 248 + 4 = 252 bytes; one
  // more would give 256, so 62 stay.
  while (kept + extension < kMaxComponentLength && kept < characters.size() - extension &&
         characters[kept].end + extension_bytes <= kMaxComponentBytes) {
    ++kept;
  }
  const std::size_t stem_end = kept == 0 ? 0 : characters[kept - 1].end;
  return text.substr(0, stem_end) + text.substr(extension_begin);
}

}  // namespace

std::optional<std::string> clean_path_component(std::string_view name) {
  std::string replaced;
  for (std::size_t i = 0; i < name.size();) {
    const auto [code, length] = code_point_at(name, i);
    if (must_be_replaced(code)) {
      replaced += '_';
    } else {
      replaced.append(name.substr(i, length));
    }
    i += length;
  }
  // Measured after the replacement, which can shorten the text: U+0085 takes two bytes, its "_"
  // one. The views below point into this string, so it must outlive them.
  const std::string fitted = fit_within_limits(replaced);
  std::string_view text = trim_white_space(fitted);
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  text = trim_white_space(text);
  // Dropping points can still leave "..": ".. ." loses its last point and then the blank before
  // it.
  if (text.empty() || text == "." || text == "..") return std::nullopt;
  return std::string(text);
}

std::string with_suffix_within_limits(std::string_view name, std::string_view suffix) {
  std::size_t kept = name.size();
  // Only bytes are limited here, so 120 ASCII letters with " (2)" become 124 characters.
  if (kept + suffix.size() > kMaxComponentBytes) {
    // The min keeps the unsigned subtraction from wrapping when the suffix alone passes the limit.
    // The loop then steps back over UTF-8 continuation bytes (10xxxxxx), so that no character is
    // split.
    kept = kMaxComponentBytes - std::min(suffix.size(), kMaxComponentBytes);
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
  }
  return std::string(name.substr(0, kept)).append(suffix);
}

}  // namespace vantorix
