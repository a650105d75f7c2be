#pragma once
// Strict reading of JSON from outside the process: nothing but whitespace after the value,
// nesting no deeper than kMaxJsonDepth (deeper values would exhaust the stack when written again),
// and, for the struct formats of the bridge, no repeated field among the top-level members.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace vantorix {

inline constexpr std::size_t kMaxJsonDepth = 128;

// None when the text is not one JSON value within the limits, or when the top-level object
// repeats one of `unique_fields` (other members may repeat; the last one counts).
std::optional<nlohmann::json> read_json(std::string_view text, std::initializer_list<std::string_view> unique_fields = {});

}  // namespace vantorix
