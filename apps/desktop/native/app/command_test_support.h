#pragma once
// Test support for commands: an answer as text, a file's bytes as text, and a disk that fills up.

#include "shell/command.h"

#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include <csignal>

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

// Files of this process may grow no further than the limit while it lives; a write past it fails
// as on a full disk, part-way.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limited{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int);
};

}  // namespace vantorix::testing
