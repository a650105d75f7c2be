#pragma once
// Reading the decimal numbers of the loopback messages (content length, status code).

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantorix {

// An optional leading "+" and one or more ASCII digits, at most `max`; nothing else.
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text, std::uint64_t max);

}  // namespace vantorix
