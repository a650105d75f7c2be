#pragma once
// Writing JSON that holds text from outside the program (names, paths, system messages): the
// library's strict writer throws on ill-formed UTF-8, which would end the process inside a
// callback, so every answer is written with ill-formed sequences replaced by U+FFFD.

#include <nlohmann/json.hpp>

#include <string>

namespace vantorix {

// Compact by default; characters outside ASCII are written unescaped.
template <typename Json>
std::string json_text(const Json& value, int indent = -1) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vantorix
