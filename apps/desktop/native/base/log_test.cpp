/*
 * Checks how a level is chosen, how a record line looks and how the log file is kept within its
 * size. The size tests share a fixture that gives each of them a fresh folder; they open a LogFile
 * with the default limit of 40,000 bytes and compare the size on disk. open returns a failure
 * text, so ASSERT_FALSE on it means that it succeeded.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vantorix::log {
namespace {

TEST(LogLevel, FromTheVariable) {
  struct Case {
    std::optional<std::string_view> value;
    Level level;
  };
  // Only letter case is forgiven: a leading space, a longer word or a digit falls back to Warn.
  const Case cases[] = {
      {std::nullopt, Level::Warn}, {"debug", Level::Debug},   {"DeBuG", Level::Debug},  {"off", Level::Off},
      {"OFF", Level::Off},         {"trace", Level::Trace},   {"error", Level::Error},  {"info", Level::Info},
      {"", Level::Warn},           {"verbose", Level::Warn},  {"warning", Level::Warn}, {"2", Level::Warn},
      {" warn", Level::Warn},      {"\xFF\xFE", Level::Warn},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(level_from_text(c.value), c.level) << (c.value ? std::string(*c.value) : "unset");
  }
}

TEST(LogLine, DateTimeLevelTargetAndMessageInUtc) {
  // 2026-12-16 04:46:51 UTC
  EXPECT_EQ(format_line(1797396411, Level::Warn, kExport, "export failed"),
            "[2026-12-16][04:46:51][WARN][vantorix_desktop_lib::export] export failed");
  EXPECT_EQ(format_line(0, Level::Debug, kLib, "x"), "[1970-01-01][00:00:00][DEBUG][vantorix_desktop_lib] x");
}

class LogFileSize : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("vantorix-log-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    path_ = folder_ / "Vantorix.log";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
  // LogFile looks.
  void fill(std::size_t bytes) { std::ofstream(path_, std::ios::binary) << std::string(bytes, 'x'); }
  std::uintmax_t size() const { return std::filesystem::file_size(path_); }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};

TEST_F(LogFileSize, ARecordThatWouldPassTheLimitStartsTheFileAnew) {
  // 39,990 + 20 = 40,010 passes 40,000, so only the new record remains.
  fill(39'990);
  LogFile file(path_);
  ASSERT_FALSE(file.open());
  file.append(std::string(19, 'r'));  // 20 bytes with its line end
  EXPECT_EQ(size(), 20u);
}

TEST_F(LogFileSize, ARecordThatReachesTheLimitExactlyIsAppended) {
  fill(39'990);
  LogFile file(path_);
  ASSERT_FALSE(file.open());
  file.append(std::string(9, 'r'));  // 10 bytes with its line end
  EXPECT_EQ(size(), 40'000u);
}

TEST_F(LogFileSize, AFileAtTheLimitIsReplacedAtStart) {
  fill(45'000);
  LogFile file(path_);
  ASSERT_FALSE(file.open());
  EXPECT_EQ(size(), 0u);
}

TEST_F(LogFileSize, AnOverlongRecordIsWrittenWholeToAnEmptyFile) {
  LogFile file(path_);
  ASSERT_FALSE(file.open());
  file.append(std::string(50'000, 'r'));
  EXPECT_EQ(size(), 50'001u);
}

TEST_F(LogFileSize, OpenFailsWhenTheFolderCannotBeMade) {
  // path_ becomes a regular file, so no folder can be created below it.
  fill(1);
  LogFile file(path_ / "below-a-file" / "Vantorix.log");
  EXPECT_TRUE(file.open().has_value());
}

}  // namespace
}  // namespace vantorix::log
