#pragma once
// The logging plugin: one line a record, to standard output and to the log file, in UTC.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vantorix::log {

enum class Level : std::uint8_t { Off, Error, Warn, Info, Debug, Trace };

// Record targets of the program's own records.
inline constexpr std::string_view kLib = "vantorix_desktop_lib";
inline constexpr std::string_view kBexio = "vantorix_desktop_lib::bexio";
inline constexpr std::string_view kExport = "vantorix_desktop_lib::export";
inline constexpr std::string_view kAssistant = "vantorix_desktop_lib::assistant";
inline constexpr std::string_view kShell = "vantorix_desktop::shell";

inline constexpr std::uintmax_t kMaxFileSize = 40'000;

// The level chosen by VANTORIX_LOG (WARN when unset, not UTF-8 or not one of the six names).
Level log_level_from_env();
// The same rule for a given value; nullopt stands for an unset variable.
Level level_from_text(std::optional<std::string_view> value);

// "[2026-12-16][04:46:51][WARN][target] message"
std::string format_line(std::int64_t unix_seconds, Level level, std::string_view target, std::string_view message);

// The file target with its size rule: a write that would take a non-empty file past the limit
// starts the file anew, and a file already at the limit is replaced when opened.
class LogFile {
 public:
  explicit LogFile(std::filesystem::path path, std::uintmax_t max_size = kMaxFileSize);
  // Fails with a description when the folder or file cannot be created.
  std::optional<std::string> open();
  void append(std::string_view line);

 private:
  std::filesystem::path path_;
  std::uintmax_t max_size_;
};

// Configures the process's logger; called once at start-up. Without it nothing is logged.
// Fails with a description when the log file cannot be created.
std::optional<std::string> configure(Level level, std::optional<std::filesystem::path> file);

bool enabled(Level level);
void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::Warn, target, message); }
inline void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }
inline void debug(std::string_view target, std::string_view message) { write(Level::Debug, target, message); }

}  // namespace vantorix::log
