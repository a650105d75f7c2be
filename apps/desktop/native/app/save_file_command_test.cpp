#include "app/save_file_command.h"

#include "app/command_test_support.h"
#include "http/loopback_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vantorix {
namespace {

using testing::answer_text;
using testing::text_of;

namespace fs = std::filesystem;
using testing::run_to_end;

TEST(SaveFileTest, OffersTheFilterOfTheLastExtension) {
  struct Case {
    std::string_view name;
    std::optional<std::string> extension;
  };
  for (const auto& [name, extension] : std::vector<Case>{{"invoice-2026-014.pdf", "pdf"},
                                                        {"backup.tar.gz", "gz"},
                                                        {".pdf", "pdf"},
                                                        {"README", std::nullopt},
                                                        {"report.", std::nullopt},
                                                        {"", std::nullopt}}) {
    const auto request = save_dialog_request(std::string(name));
    EXPECT_EQ(request.suggested_name, name);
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
    folder_ = fs::temp_directory_path() / ("vantorix-save-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  CommandResult save(std::string name, std::string_view content, shell::SaveDialogResult answer) {
    SavePathChooser dialog = [this, answer](shell::SaveDialogRequest request) -> asio::awaitable<shell::SaveDialogResult> {
      asked_ = std::move(request);
      co_return answer;
    };
    return run_to_end(io_, save_file(std::move(name), Bytes(content.begin(), content.end()), dialog));
  }

  asio::io_context io_;
  fs::path folder_;
  std::optional<shell::SaveDialogRequest> asked_;
};

TEST_F(SaveFileBodyTest, WritesTheBytesToTheChosenFile) {
  const auto target = folder_ / "Rechnung 14.pdf";
  const std::string pdf("%PDF-1.7\n\x00\xff", 11);
  EXPECT_EQ(answer_text(save("invoice-14.pdf", pdf, target)), "true");
  EXPECT_EQ(text_of(target), pdf);
  ASSERT_TRUE(asked_);
  EXPECT_EQ(asked_->suggested_name, "invoice-14.pdf");
}

TEST_F(SaveFileBodyTest, ReplacesTheContentOfAnExistingFile) {
  const auto target = folder_ / "report.pdf";
  std::ofstream(target) << "an older and much longer report than the new one";
  ::chmod(target.c_str(), 0640);
  EXPECT_EQ(answer_text(save("report.pdf", "new", target)), "true");
  EXPECT_EQ(text_of(target), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SaveFileBodyTest, AnswersFalseWhenTheDialogWasCancelled) {
  EXPECT_EQ(answer_text(save("report.pdf", "x", std::nullopt)), "false");
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(SaveFileBodyTest, RejectsWithTheErrorWhenTheFileCannotBeWritten) {
  const auto target = folder_ / "missing" / "report.pdf";
  EXPECT_EQ(answer_text(save("report.pdf", "x", target)),
            "rejected: cannot write " + target.string() + ": No such file or directory");
  EXPECT_EQ(answer_text(save("report.pdf", "x", folder_)), "rejected: cannot write " + folder_.string() + ": Is a directory");
}

TEST_F(SaveFileBodyTest, RefusesAFifoOrADeviceWithoutWaitingOnIt) {
  const auto fifo = folder_ / "report.pdf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(answer_text(save("report.pdf", "x", fifo)), "rejected: cannot write " + fifo.string() + ": not a regular file");
  EXPECT_EQ(answer_text(save("report.pdf", "x", fs::path("/dev/null"))),
            "rejected: cannot write /dev/null: not a regular file");
}

TEST_F(SaveFileBodyTest, APathThatIsNotUtf8IsRejectedAsText) {
  const auto target = folder_ / "Berichte\xFF" / "report.pdf";
  EXPECT_EQ(answer_text(save("report.pdf", "x", target)),
            "rejected: cannot write " + folder_.string() + "/Berichte\uFFFD/report.pdf: No such file or directory");
}

TEST_F(SaveFileBodyTest, RejectsWithTheDialogsFailure) {
  EXPECT_EQ(answer_text(save("report.pdf", "x", std::unexpected("the chosen file is not on a local disk"))),
            "rejected: the chosen file is not on a local disk");
}

}  // namespace
}  // namespace vantorix
