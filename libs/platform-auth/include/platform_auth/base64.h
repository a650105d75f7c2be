#pragma once
// Base64 in the standard alphabet (RFC 4648, section 4), strict on reading.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantorix::auth {

using Bytes = std::vector<std::uint8_t>;

std::string base64_encode(std::span<const std::uint8_t> bytes);
// Standard alphabet with canonical "=" padding only; anything else is refused.
std::optional<Bytes> base64_decode(std::string_view text);

}  // namespace vantorix::auth
