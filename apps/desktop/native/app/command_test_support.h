#pragma once
// Test support for commands: an answer as text, and a file's bytes as text.

#include "app/command.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

namespace vantorix::testing {

// A JSON answer as its compact text; a rejection as "rejected: " and its text.
inline std::string answer_text(const CommandResult& result) {
  if (!result) return "rejected: " + result.error();
  return std::get<nlohmann::json>(*result).dump();
}

inline std::string text_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vantorix::testing
