#pragma once
// What a command of the script bridge answers: a JSON value or raw bytes, or a rejection text
// (as a rule an error key that the web application translates).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

namespace vantorix {

using Bytes = std::vector<std::uint8_t>;
// A JSON answer whose object keys keep the order in which they were written.
struct OrderedJson {
  nlohmann::ordered_json value;
};
using Answer = std::variant<nlohmann::json, OrderedJson, Bytes>;
using CommandResult = std::expected<Answer, std::string>;

inline CommandResult reject(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace vantorix
