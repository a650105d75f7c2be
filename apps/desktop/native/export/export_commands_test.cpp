/*
 * Drives the export commands' coroutines to their end on a real temporary folder and checks three
 * things: the answer, the files on disk and the log. The picker and the desktop's reveal and open
 * calls are replaced by lambdas with canned results. Requests are built by small helpers that
 * differ in which headers they set, since the headers decide whether a write counts as a whole
 * file. A run has to be opened before a write or a reveal can succeed, and the fixture remembers
 * the run's id between calls. The tests then cover opening, writing, refusing, revealing and the
 * clean-up of files left unfinished.
 */
#include "export/export_commands.h"

#include "app/command_test_support.h"
#include "http/loopback_test_support.h"
#include "base/log.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace vantorix {
namespace {

using testing::answer_text;
using testing::text_of;

namespace fs = std::filesystem;
using testing::run_to_end;

// The payload can be any alternative an invocation holds, and a path of nullopt leaves the header
// out altogether, so that malformed requests can be built too. The default run of 1 is the id that
// a fresh state gives its first export.
shell::Invocation write_request(decltype(shell::Invocation::payload) payload, std::optional<std::string> path,
                                std::uint64_t run = 1) {
  shell::Invocation invocation;
  invocation.name = "export_write";
  invocation.payload = std::move(payload);
  if (path) invocation.headers.emplace("path", *path);
  invocation.headers.emplace("run", std::to_string(run));
  return invocation;
}

// Sets neither offset nor size: the offset then counts as 0 and the size as the body's own length,
// so the body is taken as the whole file.
shell::Invocation file_request(std::string_view path, std::string_view content, std::uint64_t run = 1) {
  return write_request(Bytes(content.begin(), content.end()), std::string(path), run);
}

// The offset is text rather than a number so that malformed values can be sent. With no size
// header the piece counts as the one that ends its file, whatever its offset.
shell::Invocation piece_request(std::string_view path, std::string offset, std::string_view content,
                                std::uint64_t run = 1) {
  auto invocation = file_request(path, content, run);
  invocation.headers.emplace("offset", std::move(offset));
  return invocation;
}

// A piece of a file of that whole size.
shell::Invocation sized_piece(std::string_view path, std::uint64_t offset, std::uint64_t size, std::string_view content,
                              std::uint64_t run) {
  auto invocation = piece_request(path, std::to_string(offset), content, run);
  // The size decides whether the file stays open: "cd" at offset 2 ends at 4, so with a size of 6
  // the file is unfinished, and with a size of 4 it is whole.
  invocation.headers.emplace("size", std::to_string(size));
  return invocation;
}

// Every test gets its own ExportState, so run ids start again at 1, while all calls within a test
// share that state, the folder and one log file.
class ExportCommandsTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders;
    // whatever an earlier process with the same id left behind is cleared next.
    root_ = fs::temp_directory_path() / ("vantorix-export-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "chosen");
    log::configure(log::Level::Warn, root_ / "logs" / "Vantorix.log");
  }
  void TearDown() override {
    // Logging to the file is switched off before the folder that holds it is removed.
    log::configure(log::Level::Off, std::nullopt);
    fs::remove_all(root_);
  }

  // The answer stands for the picker's outcome: a path, nullopt for a cancelled dialog, or an
  // error. It leaves run_ as it was, so tests that use it write to run 1 unless they name another.
  CommandResult begin(std::string name, shell::SaveDialogResult answer) {
    // A coroutine lambda's captures live in the closure, not in the coroutine's frame. The closure
    // stays alive while it is awaited because export_begin keeps the chooser as its own parameter.
    FolderChooser dialog = [answer]() -> asio::awaitable<shell::SaveDialogResult> { co_return answer; };
    return run_to_end(io_, export_begin(state_, std::move(name), dialog));
  }
  CommandResult write(const shell::Invocation& invocation) { return run_to_end(io_, export_write(state_, invocation)); }
  CommandResult write(std::string_view path, std::string_view content) {
    return write(file_request(path, content, run_));
  }
  // Opens a run as the page does, keeping its id for the writes; answers the folder.
  fs::path begin_run(std::string name, const fs::path& chosen) {
    // A rejection's text is not JSON, so a begin that fails throws here and stops the test instead
    // of letting it go on with a stale id.
    const auto answer = nlohmann::json::parse(answer_text(begin(std::move(name), chosen)));
    run_ = answer.at("run").get<std::uint64_t>();
    return answer.at("folder").get<std::string>();
  }
  CommandResult end_run() {
    run_to_end(io_, forget_export_folder(state_));
    // Ending a run has no answer of its own; this null is fixed and says nothing about the
    // outcome.
    return nlohmann::json(nullptr);
  }
  CommandResult reveal(shell::OpenResult revealed, shell::OpenResult opened) {
    // Both lambdas note the folder they were given before answering, so a test can tell which of
    // the two was called and with which form of the path. The notes stay until overwritten or
    // reset.
    FolderShower shower{[this, revealed](fs::path folder) -> asio::awaitable<shell::OpenResult> {
                          revealed_ = std::move(folder);
                          co_return revealed;
                        },
                        [this, opened](const fs::path& folder) {
                          opened_ = folder;
                          return opened;
                        }};
    return run_to_end(io_, export_reveal(state_, run_, std::move(shower)));
  }

  std::string log_text() const { return text_of(root_ / "logs" / "Vantorix.log"); }
  fs::path chosen() const { return root_ / "chosen"; }

  asio::io_context io_;
  ExportState state_;
  fs::path root_;
  std::optional<fs::path> revealed_;
  std::optional<fs::path> opened_;
  std::uint64_t run_ = 1;
};

// The answer expected from export_begin as text; nlohmann::json sorts object keys, so the order
// they are written in here does not matter.
std::string begun(const fs::path& folder, std::uint64_t run) {
  return nlohmann::json{{"folder", folder.string()}, {"run", run}}.dump();
}

// With the plain name and "(2)" taken, the first export gets "(3)", and that folder makes the
// second one "(4)".
TEST_F(ExportCommandsTest, BeginsAFreshFolderForEachExport) {
  fs::create_directory(chosen() / "Muster AG");
  fs::create_directory(chosen() / "Muster AG (2)");
  EXPECT_EQ(answer_text(begin("Muster AG", chosen())), begun(chosen() / "Muster AG (3)", 1));
  ASSERT_EQ(answer_text(write("a.txt", "first")), "null");
  EXPECT_EQ(text_of(chosen() / "Muster AG (3)" / "a.txt"), "first");

  EXPECT_EQ(answer_text(begin("Muster AG", chosen())), begun(chosen() / "Muster AG (4)", 2));
  // Run 2 is named outright because begin() does not update run_, which still holds 1.
  ASSERT_EQ(answer_text(write(file_request("a.txt", "second", 2))), "null");
  EXPECT_EQ(text_of(chosen() / "Muster AG (4)" / "a.txt"), "second");
  EXPECT_EQ(text_of(chosen() / "Muster AG (3)" / "a.txt"), "first");
}

// export_begin returns on a cancelled dialog before it creates a folder or ends the current run,
// so run 1 goes on taking writes.
TEST_F(ExportCommandsTest, ACancelledBeginKeepsTheEarlierFolder) {
  ASSERT_EQ(answer_text(begin("Export", chosen())), begun(chosen() / "Export", 1));
  EXPECT_EQ(answer_text(begin("Export", std::nullopt)), "null");
  ASSERT_EQ(answer_text(write("a.txt", "x")), "null");
  EXPECT_TRUE(fs::exists(chosen() / "Export" / "a.txt"));
  EXPECT_FALSE(fs::exists(chosen() / "Export (2)"));
  EXPECT_EQ(log_text(), "");
}

TEST_F(ExportCommandsTest, BeginFailuresAreLoggedAndRejected) {
  EXPECT_EQ(answer_text(begin("Export", std::unexpected("the chosen file or folder is not on a local disk"))),
            "rejected: export.folderFailed");
  // A regular file as the chosen parent makes the creation itself fail, the second way to the same
  // key after a picker error.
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

// Run 1 is higher than any id given out so far, so it counts as never opened rather than ended,
// and the refusal is not logged.
TEST_F(ExportCommandsTest, WritesNothingBeforeABegin) {
  EXPECT_EQ(answer_text(write("a.txt", "x")), "rejected: export.writeFailed");
  EXPECT_EQ(log_text(), "");
}

TEST_F(ExportCommandsTest, WritesTheBodyToTheHeadersPath) {
  ASSERT_TRUE(begin("Export", chosen()));
  const auto folder = chosen() / "Export";
  EXPECT_EQ(answer_text(write("contacts/contacts.csv", "id;name\n")), "null");
  EXPECT_EQ(text_of(folder / "contacts" / "contacts.csv"), "id;name\n");
  // The encoded slash names the same file as before, and the shorter content shows that a write at
  // offset 0 replaces the old text rather than overlaying it.
  EXPECT_EQ(answer_text(write("contacts%2Fcontacts.csv", "id\n")), "null");
  EXPECT_EQ(text_of(folder / "contacts" / "contacts.csv"), "id\n");
  EXPECT_EQ(answer_text(write("empty.txt", "")), "null");
  EXPECT_EQ(text_of(folder / "empty.txt"), "");
}

TEST_F(ExportCommandsTest, WritesAFileSentInPiecesAtTheirOffsets) {
  ASSERT_TRUE(begin("Export", chosen()));
  const auto file = chosen() / "Export" / "accounting" / "entries.json";
  EXPECT_EQ(answer_text(write(piece_request("accounting/entries.json", "0", "[1,"))), "null");
  // Offset 3 is the length of "[1,", exactly where the first piece ended.
  EXPECT_EQ(answer_text(write(piece_request("accounting/entries.json", "3", "2]"))), "null");
  EXPECT_EQ(text_of(file), "[1,2]");
  EXPECT_EQ(log_text(), "");
  // A piece that does not continue the file is the disk's state, not the request's form: logged.
  EXPECT_EQ(answer_text(write(piece_request("accounting/entries.json", "3", "x"))), "rejected: export.writeFailed");
  // The refused piece does not cost the file: it was already whole, so it is no longer listed as
  // unfinished, and a failed write at a non-zero offset then removes nothing.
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
  // A JSON payload, a missing path and a refused body each fail in requested_piece, before the run
  // is looked at.
  EXPECT_EQ(answer_text(write(write_request(nlohmann::json::object(), "a.txt"))), "rejected: export.writeFailed");
  EXPECT_EQ(answer_text(write(write_request(Bytes{'x'}, std::nullopt))), "rejected: export.writeFailed");
  EXPECT_EQ(answer_text(write(write_request(shell::RefusedBody{"the request body is larger than 9 bytes"}, "a.txt"))),
            "rejected: export.writeFailed");
  // std::from_chars takes no sign or leading space for an unsigned value, and it stops early in "1
  // ", "0x10" and "1.5", which leaves text over. The last value is 2^64, one more than 64 bits
  // hold.
  for (std::string offset : {"", "-1", "+1", " 1", "1 ", "0x10", "1.5", "18446744073709551616"}) {
    EXPECT_EQ(answer_text(write(piece_request("a.txt", offset, "x"))), "rejected: export.writeFailed") << offset;
  }
  // A whole size that the piece already passes, and a run that is no number.
  EXPECT_EQ(answer_text(write(sized_piece("a.txt", 0, 1, "xy", 1))), "rejected: export.writeFailed");
  for (std::string run : {"", "one", "-1"}) {
    auto request = file_request("a.txt", "x");
    // Assigned, not emplaced: the helper has already set the header, and emplace would keep the
    // old value.
    request.headers["run"] = run;
    EXPECT_EQ(answer_text(write(request)), "rejected: export.writeFailed") << run;
  }
  auto without_run = file_request("a.txt", "x");
  // Unlike offset and size, the run has no default, so leaving it out is a malformed request.
  without_run.headers.erase("run");
  EXPECT_EQ(answer_text(write(without_run)), "rejected: export.writeFailed");

  EXPECT_TRUE(fs::is_empty(chosen() / "Export"));
  // This is where "../x" would have landed, one level above the export folder.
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
  const fs::path export_folder = begin_run("Books", chosen());
  // No process has this one open for reading, so a plain blocking open for writing would wait here
  // for good.
  ASSERT_EQ(::mkfifo((export_folder / "alone.csv").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((export_folder / "read.csv").c_str(), 0644), 0);
  // A reader that never reads: the open succeeds, and the write would fill the pipe and hang.
  const int reader = ::open((export_folder / "read.csv").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const char* path : {"alone.csv", "read.csv"}) {
    // One MiB is well over what a Linux pipe holds by default, so a write to the FIFO that has a
    // reader could not complete.
    EXPECT_EQ(answer_text(write(path, std::string(1 << 20, 'x'))), "rejected: export.writeFailed") << path;
  }
  ::close(reader);
  EXPECT_NE(log_text().find("export.writeFailed: cannot write read.csv: not a regular file"), std::string::npos);
  EXPECT_NE(log_text().find("export.writeFailed: cannot write alone.csv: not a regular file"), std::string::npos);
}

TEST_F(ExportCommandsTest, RevealsTheFolderOrFallsBackToOpeningIt) {
  EXPECT_EQ(answer_text(reveal({}, {})), "rejected: export.revealFailed");
  EXPECT_EQ(log_text(), "");

  // Choosing the parent through a link makes the two paths differ: reveal gets the canonical
  // folder, while the fallback opens the path as stored in the run.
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

  // When both ways fail, each failure is logged, but only the second one decides the answer.
  EXPECT_EQ(answer_text(reveal(std::unexpected("no file manager"), std::unexpected("no handler"))),
            "rejected: export.revealFailed");
  EXPECT_NE(log_text().find("[WARN][vantorix_desktop_lib::export] export.revealFailed: no handler\n"),
            std::string::npos);
}

TEST_F(ExportCommandsTest, OpensTheStoredPathWhenTheFolderCannotBeResolved) {
  ASSERT_TRUE(begin("Export", chosen()));
  // The run is still under way, as its state does not depend on the disk. Resolving the path fails
  // instead, so reveal is skipped and the stored path goes straight to open.
  fs::remove(chosen() / "Export");
  revealed_.reset();
  EXPECT_EQ(answer_text(reveal({}, {})), "null");
  EXPECT_FALSE(revealed_);
  EXPECT_EQ(opened_, chosen() / "Export");
  EXPECT_NE(log_text().find("export: reveal: cannot resolve"), std::string::npos) << log_text();
}

// A run ends with logout or the next export_begin: its pieces are refused and logged, and land in
// no folder, neither its own nor the next run's.
TEST_F(ExportCommandsTest, APieceOfAnEndedRunIsRefusedAndLandsNowhere) {
  const fs::path alpenblick = begin_run("Alpenblick", chosen());
  ASSERT_EQ(answer_text(write("company.json", "{}")), "null");
  // Kept because the next begin_run overwrites run_ with the new id.
  const std::uint64_t first = run_;
  const fs::path seeblick = begin_run("Seeblick", chosen());
  EXPECT_EQ(answer_text(write(file_request("files/receipt.pdf", "%PDF", first))), "rejected: export.writeFailed");
  EXPECT_FALSE(fs::exists(alpenblick / "files"));
  EXPECT_FALSE(fs::exists(seeblick / "files"));
  EXPECT_NE(log_text().find("[WARN][vantorix_desktop_lib::export] export.writeFailed: the export run 1 has ended\n"),
            std::string::npos)
      << log_text();
  ASSERT_EQ(answer_text(write("company.json", "{}")), "null");
  EXPECT_TRUE(fs::exists(seeblick / "company.json"));

  end_run();
  // No run is current now, but the last id given out is still 2, so the piece is known to belong
  // to an ended run and is logged as such.
  EXPECT_EQ(answer_text(write("contacts.csv", "x")), "rejected: export.writeFailed");
  EXPECT_FALSE(fs::exists(seeblick / "contacts.csv"));
  EXPECT_NE(log_text().find("export.writeFailed: the export run 2 has ended\n"), std::string::npos);
}

TEST_F(ExportCommandsTest, RevealsOnlyTheRunUnderWay) {
  FolderShower shower{[](fs::path) -> asio::awaitable<shell::OpenResult> { co_return shell::OpenResult{}; },
                      [](const fs::path&) { return shell::OpenResult{}; }};
  begin_run("Alpenblick", chosen());
  begin_run("Seeblick", chosen());
  // Run 1 was replaced by run 2, and a reveal must name the current run's id exactly.
  EXPECT_EQ(answer_text(run_to_end(io_, export_reveal(state_, 1, shower))), "rejected: export.revealFailed");
  EXPECT_EQ(answer_text(run_to_end(io_, export_reveal(state_, 2, shower))), "null");
  end_run();
  EXPECT_EQ(answer_text(run_to_end(io_, export_reveal(state_, 2, shower))), "rejected: export.revealFailed");
}

// A file sent in pieces is either whole in the folder or not there, whatever ends its run before
// its last piece: the sign-out, the next export, the run moving on to another file (errors.txt)
// or a piece the disk refuses.
TEST_F(ExportCommandsTest, AFileItsRunDoesNotFinishIsRemoved) {
  // One way for a run to leave its file unfinished: a label for failure messages, the step that
  // does it, given the run's id, and text the log must then contain.
  struct Case {
    std::string_view ended_by;
    std::function<void(ExportCommandsTest&, std::uint64_t)> end;
    std::string_view logged;
  };
  const std::vector<Case> cases = {
      {"logout", [](ExportCommandsTest& test, std::uint64_t) { test.end_run(); }, "the export run"},
      {"the next export_begin", [](ExportCommandsTest& test, std::uint64_t) { test.begin_run("Next", test.chosen()); },
       "the export run"},
      {"the next file of the run",
       [](ExportCommandsTest& test, std::uint64_t run) {
         EXPECT_EQ(answer_text(test.write(file_request("errors.txt", "files/receipt.pdf: export.stopped\n", run))),
                   "null");
       },
       ""},
      {"a piece the disk refuses",
       [](ExportCommandsTest& test, std::uint64_t run) {
         // Not where the file ends: the file is not whole and will never be.
         EXPECT_EQ(answer_text(test.write(sized_piece("files/receipt.pdf", 2, 6, "cd", run))),
                   "rejected: export.writeFailed");
       },
       "this piece follows"},
  };
  for (const auto& c : cases) {
    const fs::path folder = begin_run("Export", chosen());
    // Copied because the case that begins another export changes run_, and the late piece below
    // must still name the old run.
    const std::uint64_t run = run_;
    ASSERT_EQ(answer_text(write(sized_piece("files/receipt.pdf", 0, 6, "ab", run))), "null") << c.ended_by;
    // Four of six bytes are written and no piece is on its way, so the file is listed as
    // unfinished with a count of 0 when the case's step runs.
    ASSERT_EQ(answer_text(write(sized_piece("files/receipt.pdf", 2, 6, "cd", run))), "null") << c.ended_by;
    c.end(*this, run);
    EXPECT_FALSE(fs::exists(folder / "files" / "receipt.pdf")) << c.ended_by;
    // A later piece of it comes to nothing either.
    const auto late = answer_text(write(sized_piece("files/receipt.pdf", 4, 6, "ef", run)));
    EXPECT_FALSE(fs::exists(folder / "files" / "receipt.pdf")) << c.ended_by << " " << late;
    EXPECT_NE(log_text().find(c.logged), std::string::npos) << c.ended_by << "\n" << log_text();
  }
}

// The second piece ends at 4, the stated size, which takes a.pdf off the unfinished list;
// company.json is whole in one piece. Ending the run removes only listed files, so both stay.
TEST_F(ExportCommandsTest, KeepsTheWholeFilesOfARunThatEnds) {
  const fs::path folder = begin_run("Export", chosen());
  ASSERT_EQ(answer_text(write(sized_piece("files/a.pdf", 0, 4, "ab", run_))), "null");
  ASSERT_EQ(answer_text(write(sized_piece("files/a.pdf", 2, 4, "cd", run_))), "null");
  ASSERT_EQ(answer_text(write("company.json", "{}")), "null");
  end_run();
  EXPECT_EQ(text_of(folder / "files" / "a.pdf"), "abcd");
  EXPECT_EQ(text_of(folder / "company.json"), "{}");
}

}  // namespace
}  // namespace vantorix
