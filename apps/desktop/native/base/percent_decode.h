#pragma once
// Percent-decoding: of a URL path as the web view hands it over, leniently; of a request header
// that carries a name or path the page encoded, strictly.

#include "base/utf8.h"

#include <expected>
#include <string>
#include <string_view>

namespace vantorix {

inline int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" and two hexadecimal digits give one byte; anything else, a lone or malformed "%" included,
// stands for itself. The decoded bytes need not be UTF-8.
inline std::string percent_decode_path(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_digit_value(text[i + 1]);
      const int low = hex_digit_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The text of a header the page encoded as a URI component: fails with the reason when the header
// holds anything but visible ASCII and tabs, a "%" not followed by two hexadecimal digits, or
// bytes that are not UTF-8 once decoded.
inline std::expected<std::string, std::string> decoded_header_text(std::string_view header) {
  std::string decoded;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const auto byte = static_cast<unsigned char>(header[i]);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return std::unexpected("a byte outside visible ASCII");
    if (header[i] != '%') {
      decoded += header[i];
      continue;
    }
    const int high = i + 1 < header.size() ? hex_digit_value(header[i + 1]) : -1;
    const int low = i + 2 < header.size() ? hex_digit_value(header[i + 2]) : -1;
    if (high < 0 || low < 0) return std::unexpected("a bad escape at " + std::to_string(i));
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (!is_valid_utf8(decoded)) return std::unexpected(std::string("text that is not UTF-8"));
  return decoded;
}

}  // namespace vantorix
