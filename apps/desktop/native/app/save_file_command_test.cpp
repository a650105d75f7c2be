#include "app/save_file_command.h"

#include "app/command_test_support.h"
#include "http/loopback_test_support.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace vantorix {
namespace {

using testing::answer_text;
using testing::FileSizeLimit;
using testing::text_of;

namespace fs = std::filesystem;
using testing::run_to_end;

TEST(SaveFileTest, OffersTheFilterOfTheLastExtension) {
  struct Case {
    std::string_view name;
    std::optional<std::string> extension;
  };
  // Only the last point counts, and one at the start is not special: "backup.tar.gz" gives "gz"
  // and ".pdf" gives "pdf".
  for (const auto& [name, extension] : std::vector<Case>{{"invoice-2026-014.pdf", "pdf"},
                                                         {"backup.tar.gz", "gz"},
                                                         {".pdf", "pdf"},
                                                         {"README", std::nullopt},
                                                         {"report.", std::nullopt},
                                                         {"", std::nullopt}}) {
    const auto request = save_dialog_request(std::string(name));
    EXPECT_EQ(request.suggested_name, name);
    // An ASSERT, because the lines below read through the filter and need it to be there.
    ASSERT_EQ(request.filter.has_value(), extension.has_value()) << name;
    if (extension) {
      EXPECT_EQ(request.filter->label, *extension) << name;
      EXPECT_EQ(request.filter->extension, *extension) << name;
    }
  }
}

// The save body with a dialog that answers as the test says and keeps what it was asked.
class SaveFileBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    folder_ = fs::temp_directory_path() / ("vantorix-save-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs one save from start to end. The dialog is a coroutine lambda, which reads its captures
  // from the lambda object and not from its own frame; save_file holds that object in its
  // parameter while it awaits the answer.
  CommandResult save(std::string name, std::string_view content, shell::SaveDialogResult answer) {
    SavePathChooser dialog = [this,
                              answer](shell::SaveDialogRequest request) -> asio::awaitable<shell::SaveDialogResult> {
      asked_ = std::move(request);
      co_return answer;
    };
    return run_to_end(io_, save_file(std::move(name), Bytes(content.begin(), content.end()), dialog));
  }

  std::vector<std::string> names_in_folder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  asio::io_context io_;
  fs::path folder_;
  // Stays empty until the dialog has been called, so it also shows whether the user was asked.
  std::optional<shell::SaveDialogRequest> asked_;
};

mode_t mode_of(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  // Keeps the permission, set-id and sticky bits and drops the file type that st_mode also holds.
  return status.st_mode & 07777;
}

TEST_F(SaveFileBodyTest, WritesTheBytesToTheChosenFile) {
  const auto target = folder_ / "Rechnung 14.pdf";
  // The length is given because the text holds a zero byte, where a plain literal would end: 9
  // characters, then 0x00 and 0xFF, make 11.
  const std::string pdf("%PDF-1.7\n\x00\xff", 11);
  EXPECT_EQ(answer_text(save("invoice-14.pdf", pdf, target)), "true");
  EXPECT_EQ(text_of(target), pdf);
  ASSERT_TRUE(asked_);
  EXPECT_EQ(asked_->suggested_name, "invoice-14.pdf");
}

TEST_F(SaveFileBodyTest, ReplacesTheContentOfAnExistingFile) {
  const auto target = folder_ / "report.pdf";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // save starts.
  std::ofstream(target) << "an older and much longer report than the new one";
  ::chmod(target.c_str(), 0640);
  EXPECT_EQ(answer_text(save("report.pdf", "new", target)), "true");
  EXPECT_EQ(text_of(target), "new");
  // The mode 0640 set above must survive the replacement.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SaveFileBodyTest, AFailedSaveLeavesTheOldFileByteForByte) {
  const auto target = folder_ / "old.pdf";
  std::string old_pdf = "%PDF-1.4\n";
  // Fills the old file with numbered pieces that hold 0xFF and zero bytes, so a shift, a cut or a
  // text conversion would show. The loop may overshoot, and the resize brings it to exactly 20,000
  // bytes.
  for (int i = 0; old_pdf.size() < 20'000; ++i) (old_pdf += std::to_string(i) + " 0 obj \xff") += '\0';
  old_pdf.resize(20'000);
  std::ofstream(target, std::ios::binary) << old_pdf;
  const std::string new_pdf(100'000, 'n');
  CommandResult answer;
  {
    // The limit lies between the old file's 20,000 bytes and the new one's 100,000, so the write
    // starts and fails part-way. The inner block lifts the limit before the checks.
    FileSizeLimit limit(32'768);
    answer = save("old.pdf", new_pdf, target);
  }
  EXPECT_EQ(answer_text(answer), "rejected: cannot write " + target.string() + ": File too large");
  EXPECT_EQ(text_of(target), old_pdf);
  // No partly written file may stay behind next to the old one.
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"old.pdf"});
}

TEST_F(SaveFileBodyTest, ANameAsLongAsTheFileSystemTakesIsSavedAndReplaced) {
  // 251 letters and ".pdf" make 255 bytes, the longest name common Linux file systems take. A
  // temporary name formed by adding to the target's own would not fit.
  const auto target = folder_ / (std::string(251, 'R') + ".pdf");
  EXPECT_EQ(answer_text(save("long.pdf", "first", target)), "true");
  EXPECT_EQ(answer_text(save("long.pdf", "second", target)), "true");
  EXPECT_EQ(text_of(target), "second");
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{target.filename().string()});
}

TEST_F(SaveFileBodyTest, ANewFileGetsThePermissionsOfAPlainCreate) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    const auto target = folder_ / ("new-" + std::to_string(mask) + ".pdf");
    // The mask belongs to the whole process, so it is put back before anything is checked.
    const mode_t previous = ::umask(mask);
    const auto answer = save("new.pdf", "%PDF", target);
    ::umask(previous);
    EXPECT_EQ(answer_text(answer), "true");
    // A plain create asks for 0666 and the mask takes bits away: 022 leaves 0644, 077 leaves 0600
    // and 002 leaves 0664.
    EXPECT_EQ(mode_of(target), 0666 & ~mask) << mask;
  }
}

TEST_F(SaveFileBodyTest, ALinkStaysALinkAndTheFileItLeadsToIsReplaced) {
  const auto documents = folder_ / "Dokumente";
  fs::create_directories(documents);
  const auto real = documents / "Rechnung.pdf";
  std::ofstream(real) << "the old invoice";
  ::chmod(real.c_str(), 0604);
  const auto absolute = folder_ / "absolute.pdf";
  fs::create_symlink(real, absolute);
  const auto relative = folder_ / "relative.pdf";
  fs::create_symlink("absolute.pdf", relative);  // a chain: relative → absolute → the file

  EXPECT_EQ(answer_text(save("Rechnung.pdf", "through the chain", relative)), "true");
  EXPECT_TRUE(fs::is_symlink(relative));
  EXPECT_TRUE(fs::is_symlink(absolute));
  EXPECT_EQ(text_of(real), "through the chain");
  // The permissions are those of the file at the end of the chain, not of a link.
  EXPECT_EQ(mode_of(real), 0604u);
  EXPECT_EQ(names_in_folder(), (std::vector<std::string>{"Dokumente", "absolute.pdf", "relative.pdf"}));
  EXPECT_EQ(fs::directory_iterator(documents)->path(), real);

  const auto dangling = folder_ / "dangling.pdf";
  // The link's target does not exist yet; the save creates it there and keeps the link.
  fs::create_symlink(documents / "Mahnung.pdf", dangling);
  EXPECT_EQ(answer_text(save("Mahnung.pdf", "a new reminder", dangling)), "true");
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(text_of(documents / "Mahnung.pdf"), "a new reminder");

  const auto loop = folder_ / "loop.pdf";
  // A link to itself can never be resolved, so the save has to fail with the system's error and
  // not follow it forever.
  fs::create_symlink("loop.pdf", loop);
  EXPECT_EQ(answer_text(save("loop.pdf", "x", loop)),
            "rejected: cannot write " + loop.string() + ": Too many levels of symbolic links");
}

TEST_F(SaveFileBodyTest, AnswersFalseWhenTheDialogWasCancelled) {
  EXPECT_EQ(answer_text(save("report.pdf", "x", std::nullopt)), "false");
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(SaveFileBodyTest, RejectsWithTheErrorWhenTheFileCannotBeWritten) {
  const auto target = folder_ / "missing" / "report.pdf";
  EXPECT_EQ(answer_text(save("report.pdf", "x", target)),
            "rejected: cannot write " + target.string() + ": No such file or directory");
  // Here the chosen path is the folder itself, which exists but cannot be written as a file.
  EXPECT_EQ(answer_text(save("report.pdf", "x", folder_)),
            "rejected: cannot write " + folder_.string() + ": Is a directory");
}

TEST_F(SaveFileBodyTest, RefusesAFifoOrADeviceWithoutWaitingOnIt) {
  const auto fifo = folder_ / "report.pdf";
  // Opening a fifo for writing normally waits until a reader comes, and this test has none: a save
  // that simply opened it would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(answer_text(save("report.pdf", "x", fifo)),
            "rejected: cannot write " + fifo.string() + ": not a regular file");
  // The fifo is still a fifo, so it was not replaced by a regular file either.
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"report.pdf"});
  const auto link_to_fifo = folder_ / "link.pdf";
  fs::create_symlink(fifo, link_to_fifo);
  EXPECT_EQ(answer_text(save("report.pdf", "x", link_to_fifo)),
            "rejected: cannot write " + link_to_fifo.string() + ": not a regular file");
  EXPECT_EQ(answer_text(save("report.pdf", "x", fs::path("/dev/null"))),
            "rejected: cannot write /dev/null: not a regular file");
}

TEST_F(SaveFileBodyTest, APathThatIsNotUtf8IsRejectedAsText) {
  // Linux allows the byte 0xFF in a file name, but it is not UTF-8. The missing folder makes the
  // save fail, so the path gets into the message, where U+FFFD takes the byte's place.
  const auto target = folder_ / "Berichte\xFF" / "report.pdf";
  EXPECT_EQ(answer_text(save("report.pdf", "x", target)),
            "rejected: cannot write " + folder_.string() + "/Berichte\uFFFD/report.pdf: No such file or directory");
}

TEST_F(SaveFileBodyTest, RejectsWithTheDialogsFailure) {
  // A dialog that failed rejects with its own text, unlike a cancelled one, which answers false.
  EXPECT_EQ(answer_text(save("report.pdf", "x", std::unexpected("the chosen file is not on a local disk"))),
            "rejected: the chosen file is not on a local disk");
}

}  // namespace
}  // namespace vantorix
