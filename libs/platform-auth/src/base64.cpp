/*
 * Converts bytes to base64 text and back by way of a 24-bit block that holds three bytes or four
 * 6-bit characters. Both directions share one alphabet string: encoding indexes it, decoding
 * searches it. A single bad group makes the whole decode fail, with no partial result.
 */
#include "platform_auth/base64.h"

namespace vantorix::auth {
namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(char c) {
  // "=" is not in the alphabet, so padding in a wrong place yields -1 and base64_decode refuses
  // it.
  auto at = kBase64Alphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::size_t left = bytes.size() - i;
    // One byte 0x4D gives the block 0x4D0000, hence the values 19 and 16 and the text "TQ==".
    std::uint32_t block = bytes[i] << 16;
    if (left > 1) block |= bytes[i + 1] << 8;
    if (left > 2) block |= bytes[i + 2];
    out.push_back(kBase64Alphabet[block >> 18 & 63]);
    out.push_back(kBase64Alphabet[block >> 12 & 63]);
    out.push_back(left > 1 ? kBase64Alphabet[block >> 6 & 63] : '=');
    out.push_back(left > 2 ? kBase64Alphabet[block & 63] : '=');
  }
  return out;
}

// Empty text passes the length check and decodes to an empty vector, not to none.
std::optional<Bytes> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    std::size_t padding = 0;
    if (last) padding = text.substr(i + 2) == "==" ? 2 : text[i + 3] == '=' ? 1 : 0;
    std::uint32_t block = 0;
    for (std::size_t j = 0; j < 4 - padding; ++j) {
      int value = base64_value(text[i + j]);
      if (value < 0) return std::nullopt;
      block = block << 6 | static_cast<std::uint32_t>(value);
    }
    // Moves the bytes to where a full group has them: "TQ==" becomes 0x4D0000, while "TR=="
    // becomes 0x4D1000 and is refused below.
    block <<= 6 * padding;
    // Canonical: the bits that padding leaves over must be zero.
    if (padding == 2 && (block & 0xffff) != 0) return std::nullopt;
    if (padding == 1 && (block & 0xff) != 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(block >> 16));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(block >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(block));
  }
  return out;
}

}  // namespace vantorix::auth
