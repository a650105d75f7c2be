#include "base/json_reader.h"

#include "base/percent_decode.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace vantorix {
namespace {

using json = nlohmann::json;

struct NumberToken {
  std::size_t begin;
  std::size_t length;
  bool fits_double;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_number_char(char c) { return is_digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// Whether the text is exactly one number of the JSON grammar.
bool is_json_number(std::string_view text) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < text.size() && text[i] == '.' && (++i, !digits())) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

bool fits_double(std::string_view number) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string text(number);
  return std::isfinite(strtod_l(text.c_str(), nullptr, c_locale));
}

// The maximal runs of number characters outside strings, in the order of the text; in a text that
// parses, they are exactly its numbers.
std::vector<NumberToken> number_tokens(std::string_view text) {
  std::vector<NumberToken> tokens;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
      continue;
    }
    if (c != '-' && !is_digit(c)) continue;
    std::size_t end = i;
    while (end < text.size() && is_number_char(text[end])) ++end;
    const std::string_view token = text.substr(i, end - i);
    tokens.push_back({i, end - i, !is_json_number(token) || fits_double(token)});
    i = end - 1;
  }
  return tokens;
}

// The text with every number that no double holds written as 0, so that the library reads it;
// the reader below puts null in its place.
std::string with_readable_numbers(std::string_view text, const std::vector<NumberToken>& tokens) {
  std::string readable;
  std::size_t copied = 0;
  for (const auto& token : tokens) {
    if (token.fits_double) continue;
    readable.append(text.substr(copied, token.begin - copied)).append("0");
    copied = token.begin + token.length;
  }
  return readable.append(text.substr(copied));
}

// The four hexadecimal digits at that place as a number.
std::optional<unsigned> hex_quad(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (char c : text.substr(at, 4)) {
    const int digit = hex_digit_value(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

bool is_high_surrogate(unsigned code) { return code >= 0xD800 && code <= 0xDBFF; }
bool is_low_surrogate(unsigned code) { return code >= 0xDC00 && code <= 0xDFFF; }

// The code of the \u escape at that place, when there is one.
std::optional<unsigned> unicode_escape(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  return hex_quad(text, at + 2);
}

// The text with each \u escape of an unpaired surrogate written \ufffd, of the same length, so
// that the places of the numbers stay; none when there is no such escape. JSON allows them (a
// JavaScript string cut inside an emoji is written so), the library refuses them.
std::optional<std::string> with_lone_surrogates_replaced(std::string_view text) {
  constexpr std::size_t kEscapeLength = 6;
  std::optional<std::string> replaced;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      in_string = !in_string;
      continue;
    }
    if (!in_string || text[i] != '\\') continue;
    const auto code = unicode_escape(text, i);
    if (!code) {
      ++i;  // the escaped character
      continue;
    }
    if (is_high_surrogate(*code)) {
      const auto next = unicode_escape(text, i + kEscapeLength);
      if (next && is_low_surrogate(*next)) {
        i += 2 * kEscapeLength - 1;
        continue;
      }
    }
    if (is_high_surrogate(*code) || is_low_surrogate(*code)) {
      if (!replaced) replaced.emplace(text);
      replaced->replace(i + 2, 4, "fffd");
    }
    i += kEscapeLength - 1;
  }
  return replaced;
}

// Builds the value like the library's own reader, and refuses what read_json refuses.
class CheckingReader {
 public:
  CheckingReader(JsonDocument& document, std::string_view text, const std::vector<NumberToken>& numbers,
                 std::initializer_list<std::string_view> unique_fields)
      : document_(document),
        builder_(document.value, false),
        text_(text),
        numbers_(numbers),
        unique_fields_(unique_fields) {}

  bool null() { return builder_.null(); }
  bool boolean(bool value) { return builder_.boolean(value); }
  bool number_integer(json::number_integer_t value) {
    const auto* token = number();
    return token != nullptr && (token->fits_double ? builder_.number_integer(value) : builder_.null());
  }
  bool number_unsigned(json::number_unsigned_t value) {
    const auto* token = number();
    return token != nullptr && (token->fits_double ? builder_.number_unsigned(value) : builder_.null());
  }
  bool number_float(json::number_float_t value, const std::string& text) {
    const auto* token = number();
    return token != nullptr && (token->fits_double ? builder_.number_float(value, text) : builder_.null());
  }
  bool string(std::string& value) { return builder_.string(value); }
  bool binary(json::binary_t& value) { return builder_.binary(value); }

  bool start_object(std::size_t size) {
    if (depth_ == 0) top_is_object_ = true;
    return enter() && builder_.start_object(size);
  }
  bool end_object() {
    --depth_;
    return builder_.end_object();
  }
  bool start_array(std::size_t size) { return enter() && builder_.start_array(size); }
  bool end_array() {
    --depth_;
    return builder_.end_array();
  }

  bool key(std::string& name) {
    if (depth_ == 1 && is_unique_field(name) && !seen_.insert(name).second) return false;
    if (depth_ == 1) {
      document_.member_number_texts.erase(name);
      last_key_ = name;
    }
    return builder_.key(name);
  }

  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) {
    return builder_.parse_error(position, token, error);
  }

 private:
  bool enter() { return ++depth_ <= kMaxJsonDepth; }
  bool is_unique_field(const std::string& name) const {
    return std::find(unique_fields_.begin(), unique_fields_.end(), name) != unique_fields_.end();
  }
  // The token of the number just read, keeping the text of a top-level member's number.
  const NumberToken* number() {
    if (next_number_ >= numbers_.size()) return nullptr;
    const NumberToken& token = numbers_[next_number_++];
    if (depth_ == 1 && top_is_object_) {
      document_.member_number_texts[last_key_] = std::string(text_.substr(token.begin, token.length));
    }
    return &token;
  }

  JsonDocument& document_;
  nlohmann::detail::json_sax_dom_parser<json> builder_;
  std::string_view text_;
  const std::vector<NumberToken>& numbers_;
  std::vector<std::string_view> unique_fields_;
  std::set<std::string> seen_;
  std::string last_key_;
  std::size_t depth_ = 0;
  std::size_t next_number_ = 0;
  bool top_is_object_ = false;
};

}  // namespace

std::optional<JsonDocument> read_json_document(std::string_view text,
                                               std::initializer_list<std::string_view> unique_fields) {
  // The library stops at a NUL as at the end of the input; what follows must not be taken as read.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const auto paired = with_lone_surrogates_replaced(text);
  if (paired) text = *paired;
  const auto numbers = number_tokens(text);
  const bool all_fit = std::all_of(numbers.begin(), numbers.end(), [](const auto& n) { return n.fits_double; });
  const std::string rewritten = all_fit ? std::string() : with_readable_numbers(text, numbers);
  const std::string_view readable = all_fit ? text : std::string_view(rewritten);
  JsonDocument document;
  CheckingReader reader(document, text, numbers, unique_fields);
  if (!json::sax_parse(readable.begin(), readable.end(), &reader, json::input_format_t::json, true))
    return std::nullopt;
  return document;
}

std::optional<json> read_json(std::string_view text, std::initializer_list<std::string_view> unique_fields) {
  auto document = read_json_document(text, unique_fields);
  if (!document) return std::nullopt;
  return std::move(document->value);
}

}  // namespace vantorix
