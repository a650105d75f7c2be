#include "export/export_commands.h"

#include "app/command_test_support.h"
#include "http/loopback_test_support.h"
#include "shell/log.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantorix {
namespace {

using testing::answer_text;
using testing::text_of;

namespace fs = std::filesystem;
using testing::run_to_end;

shell::Invocation write_request(decltype(shell::Invocation::payload) payload, std::optional<std::string> path) {
  shell::Invocation invocation;
  invocation.name = "export_write";
  invocation.payload = std::move(payload);
  if (path) invocation.headers.emplace("path", *path);
  return invocation;
}

shell::Invocation file_request(std::string_view path, std::string_view content) {
  return write_request(Bytes(content.begin(), content.end()), std::string(path));
}

shell::Invocation piece_request(std::string_view path, std::string offset, std::string_view content) {
  auto invocation = file_request(path, content);
  invocation.headers.emplace("offset", std::move(offset));
  return invocation;
}

class ExportCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vantorix-export-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "chosen");
    log::configure(log::Level::Warn, root_ / "logs" / "Vantorix.log");
  }
  void TearDown() override {
    log::configure(log::Level::Off, std::nullopt);
    fs::remove_all(root_);
  }

  CommandResult begin(std::string name, shell::SaveDialogResult answer) {
    FolderChooser dialog = [answer]() -> asio::awaitable<shell::SaveDialogResult> { co_return answer; };
    return run_to_end(io_, export_begin(state_, std::move(name), dialog));
  }
  CommandResult write(const shell::Invocation& invocation) { return run_to_end(io_, export_write(state_, invocation)); }
  CommandResult write(std::string_view path, std::string_view content) { return write(file_request(path, content)); }
  CommandResult reveal(shell::OpenResult revealed, shell::OpenResult opened) {
    FolderShower shower{[this, revealed](fs::path folder) -> asio::awaitable<shell::OpenResult> {
                          revealed_ = std::move(folder);
                          co_return revealed;
                        },
                        [this, opened](const fs::path& folder) {
                          opened_ = folder;
                          return opened;
                        }};
    return run_to_end(io_, export_reveal(state_, std::move(shower)));
  }

  std::string log_text() const { return text_of(root_ / "logs" / "Vantorix.log"); }
  fs::path chosen() const { return root_ / "chosen"; }

  asio::io_context io_;
  ExportState state_;
  fs::path root_;
  std::optional<fs::path> revealed_;
  std::optional<fs::path> opened_;
};

TEST_F(ExportCommandsTest, BeginsAFreshFolderForEachExport) {
  fs::create_directory(chosen() / "Muster AG");
  fs::create_directory(chosen() / "Muster AG (2)");
  EXPECT_EQ(answer_text(begin("Muster AG", chosen())), nlohmann::json((chosen() / "Muster AG (3)").string()).dump());
  ASSERT_EQ(answer_text(write("a.txt", "first")), "null");
  EXPECT_EQ(text_of(chosen() / "Muster AG (3)" / "a.txt"), "first");

  EXPECT_EQ(answer_text(begin("Muster AG", chosen())), nlohmann::json((chosen() / "Muster AG (4)").string()).dump());
  ASSERT_EQ(answer_text(write("a.txt", "second")), "null");
  EXPECT_EQ(text_of(chosen() / "Muster AG (4)" / "a.txt"), "second");
  EXPECT_EQ(text_of(chosen() / "Muster AG (3)" / "a.txt"), "first");
}

TEST_F(ExportCommandsTest, ACancelledBeginKeepsTheEarlierFolder) {
  ASSERT_EQ(answer_text(begin("Export", chosen())), nlohmann::json((chosen() / "Export").string()).dump());
  EXPECT_EQ(answer_text(begin("Export", std::nullopt)), "null");
  ASSERT_EQ(answer_text(write("a.txt", "x")), "null");
  EXPECT_TRUE(fs::exists(chosen() / "Export" / "a.txt"));
  EXPECT_FALSE(fs::exists(chosen() / "Export (2)"));
  EXPECT_EQ(log_text(), "");
}

TEST_F(ExportCommandsTest, BeginFailuresAreLoggedAndRejected) {
  EXPECT_EQ(answer_text(begin("Export", std::unexpected("the chosen file or folder is not on a local disk"))),
            "rejected: export.folderFailed");
  std::ofstream(chosen() / "plain") << "x";
  EXPECT_EQ(answer_text(begin("Export", chosen() / "plain")), "rejected: export.folderFailed");
  const auto log = log_text();
  EXPECT_NE(log.find("[WARN][vantorix_desktop_lib::export] export.folderFailed: the chosen file or folder is not on a "
                     "local disk\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[WARN][vantorix_desktop_lib::export] export.folderFailed: cannot create"), std::string::npos)
      << log;
}

TEST_F(ExportCommandsTest, WritesNothingBeforeABegin) {
  EXPECT_EQ(answer_text(write("a.txt", "x")), "rejected: export.writeFailed");
  EXPECT_EQ(log_text(), "");
}

TEST_F(ExportCommandsTest, WritesTheBodyToTheHeadersPath) {
  ASSERT_TRUE(begin("Export", chosen()));
  const auto folder = chosen() / "Export";
  EXPECT_EQ(answer_text(write("contacts/contacts.csv", "id;name\n")), "null");
  EXPECT_EQ(text_of(folder / "contacts" / "contacts.csv"), "id;name\n");
  EXPECT_EQ(answer_text(write("contacts%2Fcontacts.csv", "id\n")), "null");
  EXPECT_EQ(text_of(folder / "contacts" / "contacts.csv"), "id\n");
  EXPECT_EQ(answer_text(write("empty.txt", "")), "null");
  EXPECT_EQ(text_of(folder / "empty.txt"), "");
}

TEST_F(ExportCommandsTest, WritesAFileSentInPiecesAtTheirOffsets) {
  ASSERT_TRUE(begin("Export", chosen()));
  const auto file = chosen() / "Export" / "accounting" / "entries.json";
  EXPECT_EQ(answer_text(write(piece_request("accounting/entries.json", "0", "[1,"))), "null");
  EXPECT_EQ(answer_text(write(piece_request("accounting/entries.json", "3", "2]"))), "null");
  EXPECT_EQ(text_of(file), "[1,2]");
  EXPECT_EQ(log_text(), "");
  // A piece that does not continue the file is the disk's state, not the request's form: logged.
  EXPECT_EQ(answer_text(write(piece_request("accounting/entries.json", "3", "x"))), "rejected: export.writeFailed");
  EXPECT_EQ(text_of(file), "[1,2]");
  EXPECT_NE(log_text().find("export.writeFailed: cannot write accounting/entries.json: it holds 5 bytes, not the 3 "
                            "this piece follows\n"),
            std::string::npos)
      << log_text();
}

TEST_F(ExportCommandsTest, RefusesBadRequestsWithoutWritingOrLogging) {
  ASSERT_TRUE(begin("Export", chosen()));
  for (std::string_view header : {"../x", "/x", "a//b", "a/ b", "a.", "x%2", "x%zz", "a%C2%85b", "a\\b", "a:b"}) {
    EXPECT_EQ(answer_text(write(header, "x")), "rejected: export.writeFailed") << header;
  }
  EXPECT_EQ(answer_text(write(write_request(nlohmann::json::object(), "a.txt"))), "rejected: export.writeFailed");
  EXPECT_EQ(answer_text(write(write_request(Bytes{'x'}, std::nullopt))), "rejected: export.writeFailed");
  EXPECT_EQ(answer_text(write(write_request(shell::RefusedBody{"the request body is larger than 9 bytes"}, "a.txt"))),
            "rejected: export.writeFailed");
  for (std::string offset : {"", "-1", "+1", " 1", "1 ", "0x10", "1.5", "18446744073709551616"}) {
    EXPECT_EQ(answer_text(write(piece_request("a.txt", offset, "x"))), "rejected: export.writeFailed") << offset;
  }

  EXPECT_TRUE(fs::is_empty(chosen() / "Export"));
  EXPECT_FALSE(fs::exists(chosen() / "x"));
  EXPECT_EQ(log_text(), "");
}

TEST_F(ExportCommandsTest, LogsAWriteTheDiskRefuses) {
  ASSERT_TRUE(begin("Export", chosen()));
  std::ofstream(chosen() / "Export" / "contacts") << "a file where a folder should be";
  EXPECT_EQ(answer_text(write("contacts/contacts.csv", "x")), "rejected: export.writeFailed");
  EXPECT_NE(log_text().find("[WARN][vantorix_desktop_lib::export] export.writeFailed: cannot open the folder "
                            "contacts: Not a directory\n"),
            std::string::npos)
      << log_text();
}

TEST_F(ExportCommandsTest, RefusesAFifoWhereAFileBelongsWithoutWaitingOnIt) {
  auto folder = begin("Books", chosen());
  const fs::path export_folder = nlohmann::json::parse(answer_text(folder)).get<std::string>();
  ASSERT_EQ(::mkfifo((export_folder / "alone.csv").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((export_folder / "read.csv").c_str(), 0644), 0);
  // A reader that never reads: the open succeeds, and the write would fill the pipe and hang.
  const int reader = ::open((export_folder / "read.csv").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const char* path : {"alone.csv", "read.csv"}) {
    EXPECT_EQ(answer_text(write(path, std::string(1 << 20, 'x'))), "rejected: export.writeFailed") << path;
  }
  ::close(reader);
  EXPECT_NE(log_text().find("export.writeFailed: cannot write read.csv: not a regular file"), std::string::npos);
  EXPECT_NE(log_text().find("export.writeFailed: cannot write alone.csv: not a regular file"), std::string::npos);
}

TEST_F(ExportCommandsTest, RevealsTheFolderOrFallsBackToOpeningIt) {
  EXPECT_EQ(answer_text(reveal({}, {})), "rejected: export.revealFailed");
  EXPECT_EQ(log_text(), "");

  fs::create_directory_symlink(chosen(), root_ / "via-link");
  ASSERT_TRUE(begin("Export", root_ / "via-link"));
  EXPECT_EQ(answer_text(reveal({}, std::unexpected("unused"))), "null");
  EXPECT_EQ(revealed_, fs::canonical(chosen() / "Export"));
  EXPECT_FALSE(opened_);
  EXPECT_EQ(log_text(), "");

  EXPECT_EQ(answer_text(reveal(std::unexpected("no file manager"), {})), "null");
  EXPECT_EQ(opened_, root_ / "via-link" / "Export");
  EXPECT_NE(log_text().find("[WARN][vantorix_desktop_lib::export] export: reveal: no file manager\n"),
            std::string::npos);

  EXPECT_EQ(answer_text(reveal(std::unexpected("no file manager"), std::unexpected("no handler"))),
            "rejected: export.revealFailed");
  EXPECT_NE(log_text().find("[WARN][vantorix_desktop_lib::export] export.revealFailed: no handler\n"),
            std::string::npos);
}

TEST_F(ExportCommandsTest, OpensTheStoredPathWhenTheFolderCannotBeResolved) {
  ASSERT_TRUE(begin("Export", chosen()));
  fs::remove(chosen() / "Export");
  revealed_.reset();
  EXPECT_EQ(answer_text(reveal({}, {})), "null");
  EXPECT_FALSE(revealed_);
  EXPECT_EQ(opened_, chosen() / "Export");
  EXPECT_NE(log_text().find("export: reveal: cannot resolve"), std::string::npos) << log_text();
}

}  // namespace
}  // namespace vantorix
