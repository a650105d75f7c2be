#pragma once
// Checks shared by the fuzz targets: whatever a strict reader accepted must have been the whole
// text (nothing but whitespace after the value) and must write back as the same value.

#include "base/json_reader.h"
#include "base/json_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vantorix::fuzzing {

inline std::size_t nesting(const nlohmann::json& value) {
  std::size_t deepest = 0;
  if (value.is_structured()) {
    for (const auto& element : value) deepest = std::max(deepest, nesting(element));
    return deepest + 1;
  }
  return 0;
}

// Aborts when the accepted text was more than one value, or the value does not read back.
inline void check_read_back(std::string_view text, const nlohmann::json& value) {
  if (read_json(json_text(value)) != value) std::abort();
  // Put inside an array, the text must still be one element: junk after the value (a NUL, a
  // second value) would break the array, where a reader that stops early would not notice it.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (nesting(value) >= kMaxJsonDepth) return;
  const auto wrapped = read_json("[" + std::string(text) + "]");
  if (!wrapped || *wrapped != nlohmann::json::array({value})) std::abort();
}

// Reads the text strictly and, when it is accepted, checks it reads back.
inline void check_strict_read(std::string_view text) {
  if (const auto value = read_json(text)) check_read_back(text, *value);
}

}  // namespace vantorix::fuzzing
