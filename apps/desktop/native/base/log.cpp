/*
 * Writes leveled log lines to standard output and, when configured, to a file of bounded size.
 * `configure` sets the level and file of one process-wide logger; `write` checks the level,
 * formats the line, then takes the logger's mutex so that lines from several threads do not mix
 * and the file's size check and append stay together.
 */
#include "base/log.h"

#include "base/utf8.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>

namespace vantorix::log {
namespace {

constexpr std::array<std::pair<std::string_view, Level>, 6> kLevelNames{{
    {"off", Level::Off},
    {"error", Level::Error},
    {"warn", Level::Warn},
    {"info", Level::Info},
    {"debug", Level::Debug},
    {"trace", Level::Trace},
}};

constexpr std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
    case Level::Off: break;
  }
  return "OFF";
}

// Folds only `value`, so `lower_name` must already be in lower case.
bool equals_folding_ascii(std::string_view value, std::string_view lower_name) {
  if (value.size() != lower_name.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_name[i]) return false;
  }
  return true;
}

struct Logger {
  std::mutex mutex;
  Level level = Level::Off;
  std::optional<LogFile> file;
};

// Built on first use, which C++ makes safe when several threads arrive together.
Logger& logger() {
  static Logger instance;
  return instance;
}

}  // namespace

// Unset, ill-formed and unknown values all give Warn. The whole text must match: "INFO" gives
// Info, but "info " with a trailing space gives Warn.
Level level_from_text(std::optional<std::string_view> value) {
  if (!value || !is_valid_utf8(*value)) return Level::Warn;
  for (const auto& [name, level] : kLevelNames) {
    if (equals_folding_ascii(*value, name)) return level;
  }
  return Level::Warn;
}

Level log_level_from_env() {
  const char* value = std::getenv("VANTORIX_LOG");
  if (value == nullptr) return level_from_text(std::nullopt);
  return level_from_text(std::string_view(value));
}

// The time is written in UTC: 0 seconds, Warn, target "app" and message "hi" give
// "[1970-01-01][00:00:00][WARN][app] hi".
std::string format_line(std::int64_t unix_seconds, Level level, std::string_view target, std::string_view message) {
  const auto time = static_cast<std::time_t>(unix_seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d][%02d:%02d:%02d]", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::string line(stamp);
  line += '[';
  line += level_name(level);
  line += "][";
  line += target;
  line += "] ";
  line += message;
  return line;
}

LogFile::LogFile(std::filesystem::path path, std::uintmax_t max_size) : path_(std::move(path)), max_size_(max_size) {}

std::optional<std::string> LogFile::open() {
  std::error_code error;
  std::filesystem::create_directories(path_.parent_path(), error);
  if (error) return "cannot create the log folder " + path_.parent_path().string() + ": " + error.message();
  const auto size = std::filesystem::file_size(path_, error);
  // A missing file sets `error` and skips this; a file already at the limit is started afresh.
  if (!error && size >= max_size_) std::filesystem::remove(path_, error);
  std::ofstream touch(path_, std::ios::app | std::ios::binary);
  if (!touch) return "cannot open the log file " + path_.string();
  return std::nullopt;
}

void LogFile::append(std::string_view line) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path_, error);
  const auto record = line.size() + 1;
  // `record` counts the newline. With a limit of 100 and 90 bytes in the file, a 9-character line
  // just fits, while a 10-character one makes 101 and the file is deleted first. An empty file
  // takes a line of any length.
  if (!error && size > 0 && size + record > max_size_) std::filesystem::remove(path_, error);
  std::ofstream out(path_, std::ios::app | std::ios::binary);
  out << line << '\n';
  out.flush();
}

std::optional<std::string> configure(Level level, std::optional<std::filesystem::path> file) {
  auto& state = logger();
  std::lock_guard guard(state.mutex);
  state.level = level;
  state.file.reset();
  if (file) {
    LogFile log_file(std::move(*file));
    // On failure the new level stays in force without a file, so lines still reach standard
    // output.
    if (auto failure = log_file.open()) return failure;
    state.file = std::move(log_file);
  }
  return std::nullopt;
}

bool enabled(Level level) {
  auto& state = logger();
  std::lock_guard guard(state.mutex);
  return level != Level::Off && level <= state.level;
}

void write(Level level, std::string_view target, std::string_view message) {
  // `enabled` locks and releases the mutex itself; calling it under the guard below would lock a
  // non-recursive mutex twice.
  if (!enabled(level)) return;
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const auto line = format_line(now, level, target, message);
  auto& state = logger();
  std::lock_guard guard(state.mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (state.file) state.file->append(line);
}

}  // namespace vantorix::log
