/*
 * Checks how the data folder follows the environment and that the rendezvous file can be removed
 * twice. Each test changes the variables of the whole process through `put`, and the fixture
 * restores them, so the tests must not run concurrently in one process.
 */
#include "base/data_folder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace vantorix {
namespace {

// Sets XDG_DATA_HOME and HOME for one test and puts them back afterwards.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_xdg_ = read("XDG_DATA_HOME");
    saved_home_ = read("HOME");
  }
  // Runs after a failed expectation too, so a failure does not leak its variables into the next
  // test.
  void TearDown() override {
    put("XDG_DATA_HOME", saved_xdg_);
    put("HOME", saved_home_);
  }
  static std::optional<std::string> read(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  // None unsets the variable while an empty string sets it to empty; the cases below need both
  // states.
  static void put(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  std::optional<std::string> saved_xdg_;
  std::optional<std::string> saved_home_;
};

TEST_F(DataFolderTest, FollowsTheBaseDirectoryRules) {
  // The expected home comes from the user database, since the last two cases leave HOME empty or
  // unset.
  const std::string user_home = getpwuid(getuid())->pw_dir;
  struct Case {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string folder;
  } cases[] = {
      {"/xdg/data", "/home/u", "/xdg/data/app.vantorix.desktop"},
      {"relative/data", "/home/u", "/home/u/.local/share/app.vantorix.desktop"},
      {"", "/home/u", "/home/u/.local/share/app.vantorix.desktop"},
      {std::nullopt, "/home/u", "/home/u/.local/share/app.vantorix.desktop"},
      {std::nullopt, "", user_home + "/.local/share/app.vantorix.desktop"},
      {std::nullopt, std::nullopt, user_home + "/.local/share/app.vantorix.desktop"},
  };
  for (const auto& c : cases) {
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    EXPECT_EQ(data_folder(), std::filesystem::path(c.folder)) << c.xdg.value_or("(unset)");
    EXPECT_EQ(rendezvous_path(), std::filesystem::path(c.folder) / "assistant.json");
  }
}

TEST_F(DataFolderTest, RemovingTheRendezvousFileIgnoresAMissingOne) {
  // The process id keeps parallel runs of the test program out of each other's folder.
  const auto base = std::filesystem::temp_directory_path() / ("vantorix-df-" + std::to_string(getpid()));
  put("XDG_DATA_HOME", base.string());
  std::filesystem::create_directories(base / "app.vantorix.desktop");
  std::ofstream(base / "app.vantorix.desktop" / "assistant.json") << "{}";
  remove_rendezvous_file();
  EXPECT_FALSE(std::filesystem::exists(base / "app.vantorix.desktop" / "assistant.json"));
  // The file is already gone here, so this call passes by returning without an exception.
  remove_rendezvous_file();
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace vantorix
