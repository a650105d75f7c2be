/*
 * Checks the store against real files in a temporary folder made afresh for each test. The fixture
 * offers helpers that write, read and inspect the file directly, so that results are judged from
 * the disk as well as through Store. Changes post their delayed save to the fixture's io_context,
 * which only the auto-save test runs. In the other tests an explicit save() is therefore the one
 * way the store's content reaches the file.
 */
#include "shell/store.h"

#include <asio/io_context.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vantorix::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/store-test-XXXXXX";
    folder = mkdtemp(pattern);
    // The "data" folder is not created here, so a first save has to create it.
    path = folder / "data" / "session.json";
  }
  void TearDown() override { fs::remove_all(folder); }

  std::shared_ptr<Store> load() {
    auto store = Store::load(path, io.get_executor(), 100ms);
    EXPECT_TRUE(store.has_value()) << store.error();
    return store ? *store : nullptr;
  }
  void write(const std::string& text, mode_t mode) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    // An explicit chmod sets the exact mode, whatever the umask made of the new file.
    chmod(path.c_str(), mode);
  }
  std::string read() const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  mode_t mode() const {
    struct stat status {};
    stat(path.c_str(), &status);
    // The mask drops the file type bits and keeps the permission bits, so the result compares
    // directly with 0600.
    return status.st_mode & 07777;
  }

  asio::io_context io;
  fs::path folder;
  fs::path path;
};

TEST_F(StoreTest, SavesTwoSpaceJsonReadableByTheUserAlone) {
  auto store = load();
  EXPECT_EQ(store->get("refresh_token"), std::nullopt);
  store->set("refresh_token", "abc");
  ASSERT_TRUE(store->save().has_value());
  EXPECT_EQ(read(), "{\n  \"refresh_token\": \"abc\"\n}");
  EXPECT_EQ(mode(), 0600u);
  // jq -e exits with 0 only when its last result is neither false nor null, so an independent
  // parser confirms the value. The test needs jq on the machine.
  std::string command = "jq -e '.refresh_token == \"abc\"' " + path.string() + " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  store->erase("refresh_token");
  ASSERT_TRUE(store->save().has_value());
  EXPECT_EQ(read(), "{}");
}

TEST_F(StoreTest, AWiderFileIsNarrowedBeforeItIsReadAndKeepsItsContent) {
  write(R"({"refresh_token": "kept", "other": [1, 2]})", 0644);
  auto store = load();
  EXPECT_EQ(mode(), 0600u);
  EXPECT_EQ(store->get("refresh_token"), "kept");
  // The original spacing is still there, which shows that loading changed the permissions without
  // rewriting the file.
  EXPECT_EQ(read(), R"({"refresh_token": "kept", "other": [1, 2]})");
}

TEST_F(StoreTest, AFileThatIsNoJsonObjectIsAnEmptyStoreUntilASaveReplacesIt) {
  using namespace std::string_literals;
  // The first and third texts are valid JSON but not objects; the others do not parse. The s
  // suffix keeps the NUL in the fifth, which as a plain C string would end at "{}" and pass as a
  // valid object.
  for (const std::string text :
       {"[1, 2]"s, "not json"s, "\"text\""s, "{\"refresh_token\": \"cu"s, "{}\0{\"a\":1}"s, ""s}) {
    write(text, 0600);
    auto store = load();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get("refresh_token"), std::nullopt);
    EXPECT_EQ(read(), text);  // nothing is lost before the user's next change
    store->set("refresh_token", "new");
    ASSERT_TRUE(store->save().has_value());
    EXPECT_EQ(nlohmann::json::parse(read()), nlohmann::json({{"refresh_token", "new"}})) << text;
  }
}

TEST_F(StoreTest, AFifoInTheFilesPlaceIsRefusedWithoutWaiting) {
  fs::create_directories(path.parent_path());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Calls Store::load directly because the fixture's load() expects success.
  auto store = Store::load(path, io.get_executor(), 100ms);
  ASSERT_FALSE(store.has_value());
  EXPECT_NE(store.error().find("is not a regular file"), std::string::npos);
}

TEST_F(StoreTest, SavingReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  write(R"({"a": 1})", 0600);
  struct stat before {};
  stat(path.c_str(), &before);
  auto store = load();
  store->set("b", 2);
  ASSERT_TRUE(store->save().has_value());
  struct stat after {};
  stat(path.c_str(), &after);
  // A new inode number proves that another file took the name; writing in place would have kept
  // the old one.
  EXPECT_NE(before.st_ino, after.st_ino);
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
  EXPECT_EQ(nlohmann::json::parse(read()), nlohmann::json({{"a", 1}, {"b", 2}}));
}

TEST_F(StoreTest, AChangeIsSavedAfterTheAutoSaveDelay) {
  auto store = load();
  store->set("refresh_token", "later");
  EXPECT_FALSE(fs::exists(path));
  // The timer is armed only once io.run() executes the posted work, so a clock started here cannot
  // measure less than the delay.
  auto started = std::chrono::steady_clock::now();
  io.run();
  EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
  EXPECT_EQ(nlohmann::json::parse(read())["refresh_token"], "later");
  EXPECT_EQ(mode(), 0600u);
}

TEST_F(StoreTest, AFailedSaveIsReportedWithThePath) {
  write("{}", 0600);
  auto store = load();
  // The swap comes after loading, since load would already refuse a folder.
  fs::remove(path);
  fs::create_directory(path);  // a folder in the file's place cannot be replaced by a file
  auto saved = store->save();
  ASSERT_FALSE(saved.has_value());
  EXPECT_NE(saved.error().find(path.string()), std::string::npos);
}

TEST_F(StoreTest, ThePluginAnswersTheSameStoreForAFile) {
  StorePlugin plugin(io.get_executor());
  auto first = plugin.open(path, 100ms);
  auto second = plugin.open(path, 100ms);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->get(), second->get());
}

}  // namespace
}  // namespace vantorix::shell
