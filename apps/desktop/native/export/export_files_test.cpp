/*
 * Runs the export file functions against a real temporary directory and checks both their answers
 * and what is on the disk afterwards. The fixture gives each test an empty "chosen" folder to
 * export into and an "outside" folder beside it that must stay untouched. The tests first cover
 * the naming of new folders, then writing whole files and pieces, and last the links and files
 * that stand in the way. Removal is not exercised here.
 */
#include "export/export_files.h"

#include "app/command_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantorix {
namespace {

using testing::FileSizeLimit;
using testing::text_of;

namespace fs = std::filesystem;

class ExportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart; leftovers of an earlier
    // process with the same id are cleared before the folders are made.
    root_ = fs::temp_directory_path() / ("vantorix-export-files-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "chosen");
    fs::create_directories(root_ / "outside");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path chosen() const { return root_ / "chosen"; }
  fs::path outside() const { return root_ / "outside"; }

  fs::path root_;
};

TEST_F(ExportFilesTest, NamesTheFolderByTheCleanedName) {
  struct Case {
    std::string name;
    std::string folder;
  };
  // " ... " is trimmed to "...", loses its points and is empty, so it takes the default name just
  // as "" does. The 200 letters are cut to 120.
  const std::vector<Case> cases{
      {"Muster AG 2026", "Muster AG 2026"},           {"a/b:c", "a_b_c"}, {" ... ", "Vantorix"}, {"", "Vantorix"},
      {std::string(200, 'z'), std::string(120, 'z')},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [name, folder] = cases[i];
    // A parent of its own for each case: two cases end as "Vantorix", and in a shared parent the
    // second would become "Vantorix (2)". The parent does not exist yet, so the call has to create
    // it.
    const auto parent = chosen() / std::to_string(i);
    auto created = create_export_folder(parent, name);
    ASSERT_TRUE(created) << name << ": " << created.error();
    EXPECT_EQ(*created, parent / folder) << name;
    EXPECT_TRUE(fs::is_directory(*created)) << name;
  }
}

// mkdir reports EEXIST for a folder, a file and a dangling link alike, so the count goes on to 4.
// The second call finds 4 taken by the first and answers 5.
TEST_F(ExportFilesTest, CountsOnPastEveryNameAlreadyTaken) {
  fs::create_directory(chosen() / "Export");
  std::ofstream(chosen() / "Export (2)") << "a file takes the name too";
  fs::create_symlink(root_ / "nowhere", chosen() / "Export (3)");  // so does a dangling link
  auto created = create_export_folder(chosen(), "Export");
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(*created, chosen() / "Export (4)");
  auto next = create_export_folder(chosen(), "Export");
  ASSERT_TRUE(next) << next.error();
  EXPECT_EQ(*next, chosen() / "Export (5)");
}

// A company named in Japanese: its folder name is cut to 255 bytes, and so is the stem before the
// count of a second and a third export.
TEST_F(ExportFilesTest, ALongNameIsCutSoThatTheCountFits) {
  // 120 characters of three bytes each, so the byte limit is reached well before the character
  // limit.
  std::string company;
  for (int i = 0; i < 40; ++i) company += "日本語";
  const std::string name = "Vantorix " + company + " 2026-12-16";
  const auto characters = [&](std::size_t count) { return "Vantorix " + company.substr(0, 3 * count); };
  // "Vantorix " takes 9 bytes, and 82 characters take 246, which makes exactly 255. The suffix "
  // (2)" needs 4 bytes and leaves 251 for the stem; that falls inside a character, so the cut
  // moves back to 249 bytes, which is 9 and 80 characters.
  const std::vector<std::string> expected{characters(82), characters(80) + " (2)", characters(80) + " (3)"};
  for (const auto& folder : expected) {
    auto created = create_export_folder(chosen(), name);
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(*created, chosen() / folder);
    EXPECT_TRUE(fs::is_directory(*created));
    EXPECT_LE(folder.size(), 255u);
  }
  EXPECT_EQ(expected[0].size(), 255u);
}

// Both missing levels, "new" and "deeper", have to be made before the export folder can be.
TEST_F(ExportFilesTest, CreatesAChosenFolderThatIsGone) {
  auto created = create_export_folder(chosen() / "new" / "deeper", "Export");
  ASSERT_TRUE(created) << created.error();
  EXPECT_TRUE(fs::is_directory(chosen() / "new" / "deeper" / "Export"));
}

TEST_F(ExportFilesTest, FailsWhereNoFolderCanBeMade) {
  // A regular file stands where the parent folder should be. The error must name that path, so
  // that the user can tell which place failed.
  std::ofstream(chosen() / "plain") << "x";
  auto created = create_export_folder(chosen() / "plain", "Export");
  ASSERT_FALSE(created);
  EXPECT_NE(created.error().find("plain"), std::string::npos) << created.error();
}

TEST_F(ExportFilesTest, WritesNestedFilesAndReplacesThem) {
  ASSERT_TRUE(write_export_file(chosen(), "contacts/2026/contacts.csv", 0, "id;name\n1;Muster\n"));
  EXPECT_EQ(text_of(chosen() / "contacts" / "2026" / "contacts.csv"), "id;name\n1;Muster\n");
  // The second content is shorter than the first, so a write that did not empty the file would
  // leave the old tail behind "id\n".
  ASSERT_TRUE(write_export_file(chosen(), "contacts/2026/contacts.csv", 0, "id\n"));
  EXPECT_EQ(text_of(chosen() / "contacts" / "2026" / "contacts.csv"), "id\n");
  // The length is given because the literal holds a zero byte, at which a plain C string would
  // end: four characters, the zero and 0xFF make 6.
  const std::string binary("%PDF\0\xff", 6);
  ASSERT_TRUE(write_export_file(chosen(), "top.pdf", 0, binary));
  EXPECT_EQ(text_of(chosen() / "top.pdf"), binary);
}

// A file cut off by a full disk would pass for the whole file in the export folder, whether it
// came in one piece or failed at a later one.
TEST_F(ExportFilesTest, AFileThatCannotBeWrittenWholeIsNotLeftCutOff) {
  const std::string content(20000, 'x');
  // Declared outside the block so that the results can be checked after the size limit is gone.
  std::expected<void, std::string> whole, second_piece;
  {
    // The whole content of 20000 bytes passes the limit at once. The first piece of 4096 fits, and
    // the second would bring the file to 20000, so that one fails at a later piece.
    FileSizeLimit limit(8192);
    whole = write_export_file(chosen(), "files/receipt.pdf", 0, content);
    ASSERT_TRUE(write_export_file(chosen(), "files/scan.pdf", 0, content.substr(0, 4096)));
    second_piece = write_export_file(chosen(), "files/scan.pdf", 4096, content.substr(4096));
  }
  ASSERT_FALSE(whole);
  EXPECT_NE(whole.error().find("files/receipt.pdf"), std::string::npos) << whole.error();
  EXPECT_FALSE(fs::exists(chosen() / "files" / "receipt.pdf"));
  ASSERT_FALSE(second_piece);
  EXPECT_FALSE(fs::exists(chosen() / "files" / "scan.pdf"));
  // With the limit gone the same path can be written again, which shows that the failed try left
  // nothing in the way.
  ASSERT_TRUE(write_export_file(chosen(), "files/receipt.pdf", 0, content));
  EXPECT_EQ(text_of(chosen() / "files" / "receipt.pdf"), content);
}

// A large file comes in pieces, each where the file ends; one that would leave a gap, overlap or
// start a file that is not there is refused, and the file stays as it was.
TEST_F(ExportFilesTest, WritesAFileInPiecesEachWhereTheFileEnds) {
  // Each offset is the size so far: "[1," makes 3 bytes, "2," brings it to 5 and "3]" to 7.
  ASSERT_TRUE(write_export_file(chosen(), "accounting/entries.json", 0, "[1,"));
  ASSERT_TRUE(write_export_file(chosen(), "accounting/entries.json", 3, "2,"));
  ASSERT_TRUE(write_export_file(chosen(), "accounting/entries.json", 5, "3]"));
  EXPECT_EQ(text_of(chosen() / "accounting" / "entries.json"), "[1,2,3]");
  // With 7 bytes in the file, 5 would overlap and 8 would leave a gap. 1 << 63 is one more than a
  // signed 64-bit offset can hold, so it must be refused and not turn negative.
  for (const std::uint64_t offset : {std::uint64_t{5}, std::uint64_t{8}, std::uint64_t{1} << 63}) {
    auto written = write_export_file(chosen(), "accounting/entries.json", offset, "x");
    ASSERT_FALSE(written) << offset;
    EXPECT_NE(written.error().find("it holds 7 bytes, not the " + std::to_string(offset)), std::string::npos)
        << written.error();
  }
  EXPECT_EQ(text_of(chosen() / "accounting" / "entries.json"), "[1,2,3]");
  // A piece past 0 must not create the file, since its beginning would be missing.
  EXPECT_FALSE(write_export_file(chosen(), "accounting/missing.json", 3, "x"));
  EXPECT_FALSE(fs::exists(chosen() / "accounting" / "missing.json"));
  // A new start replaces the file.
  ASSERT_TRUE(write_export_file(chosen(), "accounting/entries.json", 0, "[]"));
  EXPECT_EQ(text_of(chosen() / "accounting" / "entries.json"), "[]");
}

TEST_F(ExportFilesTest, NeverFollowsALinkOutOfTheFolder) {
  fs::create_directory_symlink(outside(), chosen() / "linked");
  std::ofstream(outside() / "victim.txt") << "untouched";
  fs::create_symlink(outside() / "victim.txt", chosen() / "file-link.txt");
  // The link stands in three places: as the folder of the file, above a folder still to be made,
  // and as the file itself.
  for (const fs::path relative : {"linked/x.txt", "linked/deeper/x.txt", "file-link.txt"}) {
    // "untouched" is 9 bytes long, so at offset 9 a followed link would pass as a proper next
    // piece; only the refusal of links stops it.
    for (const std::uint64_t offset : {0, 9}) {
      EXPECT_FALSE(write_export_file(chosen(), relative, offset, "written")) << relative << " at " << offset;
    }
  }
  EXPECT_EQ(text_of(outside() / "victim.txt"), "untouched");
  EXPECT_FALSE(fs::exists(outside() / "x.txt"));
  // Shows that the walk stopped at the link before making the next folder behind it.
  EXPECT_FALSE(fs::exists(outside() / "deeper"));
}

TEST_F(ExportFilesTest, FailsWhenAFolderOnTheWayIsAFile) {
  // mkdirat finds the name taken and goes on; opening it as a folder is what fails, and that error
  // names the component.
  std::ofstream(chosen() / "contacts") << "x";
  auto written = write_export_file(chosen(), "contacts/contacts.csv", 0, "y");
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().find("contacts"), std::string::npos) << written.error();
}

}  // namespace
}  // namespace vantorix
