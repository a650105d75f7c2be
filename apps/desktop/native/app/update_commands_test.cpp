/*
 * Runs the update path over loopback HTTP: a background server hands out a manifest and a program,
 * a check reads the manifest and keeps the release, and an installation takes that release out,
 * downloads it and replaces a file. The fixture calls the functions beneath the two command
 * handlers. Its folder, signing key and log file are shared by the whole suite, while the server,
 * the io_context and the pending release are new for each test. A release has to be offered and
 * then found by a check before install_to has anything to install.
 */
#include "app/update_commands.h"

#include "app/command_test_support.h"
#include "http/loopback_test_support.h"
#include "base/log.h"
#include "shell/updater/minisign_test_support.h"

#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <thread>

namespace vantorix {
namespace {

using testing::answer_text;

namespace fs = std::filesystem;
using shell::testing::base64_of;
using shell::testing::read_file;
using vantorix::testing::run_to_end;

struct Canned {
  int status = 200;
  std::string body;
};

// A loopback HTTP server that answers each path with its canned answer (404 for others), one
// connection at a time, until it is destroyed.
class UpdateServer {
 public:
  // Port 0 lets the system pick a free port, which url() reads back from the acceptor. The thread
  // starts in the constructor body because serve() uses members declared after thread_, and these
  // must be constructed first.
  UpdateServer() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] { serve(); });
  }
  // serve() blocks in accept, so setting the flag alone would not end it. The flag is set first,
  // then a throwaway connection wakes the accept, and the loop sees the flag and leaves. The join
  // has to finish before the members the thread uses are destroyed.
  ~UpdateServer() {
    stopping_ = true;
    asio::ip::tcp::socket wake(io_);
    asio::error_code ignored;
    wake.connect(acceptor_.local_endpoint(), ignored);
    thread_.join();
  }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + std::string(path);
  }
  void answer(const std::string& path, Canned canned) {
    std::lock_guard guard(mutex_);
    answers_[path] = std::move(canned);
  }

 private:
  void serve() {
    while (!stopping_) {
      asio::ip::tcp::socket socket(io_);
      asio::error_code error;
      acceptor_.accept(socket, error);
      // A failed accept goes back to the loop condition, as does the destructor's wake-up
      // connection.
      if (error || stopping_) continue;
      asio::streambuf head;
      asio::read_until(socket, head, "\r\n\r\n", error);
      std::string request_line;
      // For "GET /latest.json HTTP/1.1" the first read yields "GET" and the second overwrites it
      // with "/latest.json". If nothing arrived, the string stays empty and the answer is 404,
      // unless an empty path was registered.
      std::istream(&head) >> request_line >> request_line;  // the method, then the path
      Canned canned{404, "not found"};
      {
        // Tests change answers while this thread runs, so the entry is copied under the lock and
        // sent after its release.
        std::lock_guard guard(mutex_);
        if (auto it = answers_.find(request_line); it != answers_.end()) canned = it->second;
      }
      const std::string reply = "HTTP/1.1 " + std::to_string(canned.status) +
                                " X\r\nContent-Length: " + std::to_string(canned.body.size()) +
                                "\r\nConnection: close\r\n\r\n" + canned.body;
      asio::write(socket, asio::buffer(reply), error);
    }
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, Canned> answers_;
};

class UpdateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    folder_ = new fs::path(fs::temp_directory_path() / ("vantorix-update-" + std::to_string(::getpid())));
    key_ = new shell::testing::MinisignKeyPair(*folder_, "release");
    log::configure(log::Level::Warn, *folder_ / "logs" / "Vantorix.log");
  }
  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete key_;
    delete folder_;
  }

  shell::Updater updater() const {
    auto built =
        shell::Updater::build({.endpoints = {server_.url("/latest.json")}, .public_key = key_->public_key()}, "0.2.3");
    EXPECT_TRUE(built) << built.error();
    return std::move(built).value();
  }

  // Serves a manifest offering version with the program text at /release, signed unless given.
  void offer(std::string_view version, std::string_view program, std::optional<std::string> signature = std::nullopt) {
    const auto file = *folder_ / "program.bin";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << program;
    // Signing leaves program.bin.minisig in the folder. A call with a given signature skips this
    // step, so the file from the last signed offer stays there.
    if (!signature) signature = base64_of(key_->sign(file, *folder_ / "program.bin.minisig"));
    nlohmann::json manifest = {
        {"version", version},
        {"notes", "n"},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms", {{shell::release_target(), {{"url", server_.url("/release")}, {"signature", *signature}}}}}};
    server_.answer("/latest.json", {200, manifest.dump()});
    server_.answer("/release", {200, std::string(program)});
  }

  // check_update holds the updater by reference; the temporary lives until the end of this full
  // expression, by which time run_to_end has finished the coroutine.
  std::string check() { return answer_text(run_to_end(io_, check_update(pending_, updater()))); }

  // Follows the order of install_update_command: the release is taken out before the download, so
  // a failed installation leaves nothing kept and needs a new check.
  std::expected<void, std::string> install_to(const fs::path& target) {
    auto kept = run_to_end(io_, take_kept_update(pending_));
    if (!kept) return std::unexpected("nothing kept");
    return run_to_end(io_, updater().download_and_install({kept->url, kept->signature}, target));
  }

  static fs::path* folder_;
  static shell::testing::MinisignKeyPair* key_;
  asio::io_context io_;
  UpdateServer server_;
  PendingUpdate pending_;
};

fs::path* UpdateTest::folder_ = nullptr;
shell::testing::MinisignKeyPair* UpdateTest::key_ = nullptr;

// The answer is JSON text, hence the quotes inside the expected string. The second take finds
// nothing because the first one swapped nullopt into its place.
TEST_F(UpdateTest, ANewerReleaseIsAnnouncedAndKeptForOneInstallation) {
  offer("0.3.0", "new program");
  EXPECT_EQ(check(), "\"0.3.0\"");
  auto kept = run_to_end(io_, take_kept_update(pending_));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->version, "0.3.0");
  EXPECT_EQ(kept->url, server_.url("/release"));
  EXPECT_FALSE(run_to_end(io_, take_kept_update(pending_)));
}

TEST_F(UpdateTest, NoNewerReleaseAnswersNullAndLeavesAnEarlierOneKept) {
  offer("0.4.0", "new program");
  EXPECT_EQ(check(), "\"0.4.0\"");
  // Against the running 0.2.3 these are the same version, a pre-release that sorts before it, and
  // an older one. None counts as newer, so check_update returns before it touches the kept 0.4.0.
  for (std::string_view version : {"0.2.3", "0.2.3-rc.1", "0.1.9"}) {
    offer(version, "old program");
    EXPECT_EQ(check(), "null") << version;
  }
  // Status 204 also means no update, with no manifest to read.
  server_.answer("/latest.json", {204, ""});
  EXPECT_EQ(check(), "null");
  auto kept = run_to_end(io_, take_kept_update(pending_));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->version, "0.4.0");
}

TEST_F(UpdateTest, AFailedCheckAnswersNullAndLogsAWarning) {
  const auto log_file = *folder_ / "logs" / "Vantorix.log";
  server_.answer("/latest.json", {500, "down"});
  EXPECT_EQ(check(), "null");
  EXPECT_NE(read_file(log_file).find("[WARN][vantorix_desktop_lib] update check: " + server_.url("/latest.json") +
                                     " answered with status 500"),
            std::string::npos)
      << read_file(log_file);
  // Covers a connection that fails outright, where the case above got an HTTP error status. Both
  // log a warning and answer null, and neither stores a release.
  auto unreachable = shell::Updater::build(
      {.endpoints = {"http://127.0.0.1:1/latest.json"}, .public_key = key_->public_key()}, "0.2.3");
  EXPECT_EQ(answer_text(run_to_end(io_, check_update(pending_, *unreachable))), "null");
  EXPECT_NE(read_file(log_file).find("update check: cannot reach http://127.0.0.1:1/latest.json: "), std::string::npos);
  EXPECT_FALSE(run_to_end(io_, take_kept_update(pending_)));
}

TEST_F(UpdateTest, AVerifiedReleaseReplacesTheProgramKeepingItsPermissions) {
  const auto target = *folder_ / "Vantorix.AppImage";
  std::ofstream(target) << "old program";
  ::chmod(target.c_str(), 0750);
  offer("0.3.0", "#!/bin/sh\necho new\n");
  EXPECT_EQ(check(), "\"0.3.0\"");
  auto installed = install_to(target);
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(read_file(target), "#!/bin/sh\necho new\n");
  // 0750 is read, write and execute for the owner, read and execute for the group, and nothing for
  // others. The new file must carry the old one's mode to stay executable.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST_F(UpdateTest, NothingUnverifiedIsInstalled) {
  const auto target = *folder_ / "Vantorix-unverified.AppImage";
  std::ofstream(target) << "old program";
  offer("0.3.0", "new program");
  // Taken from the offer just above, so it is valid for exactly the bytes "new program". The first
  // case reuses it with longer content, which must then fail verification.
  const std::string good_signature = base64_of(read_file(*folder_ / "program.bin.minisig"));
  struct Case {
    std::string name;
    Canned release;
    std::string signature;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"altered download", {200, "new program, altered"}, good_signature, "the release's signature does not match"},
      {"no signature file", {200, "new program"}, base64_of("nothing"), "the signature is no minisign signature file"},
      {"download refused",
       {404, "gone"},
       good_signature,
       "the download of " + server_.url("/release") + " answered with status 404"},
  };
  for (const auto& [name, release, signature, reason] : cases) {
    offer("0.3.0", "new program", signature);
    // Replaces only the download that offer() registered. The manifest stays intact, so the check
    // still announces 0.3.0 and the refusal comes from the installation step.
    server_.answer("/release", release);
    EXPECT_EQ(check(), "\"0.3.0\"") << name;
    auto installed = install_to(target);
    ASSERT_FALSE(installed) << name;
    EXPECT_EQ(installed.error(), reason) << name;
    EXPECT_EQ(read_file(target), "old program") << name;
    // The failed installation has already used up the kept release.
    EXPECT_FALSE(run_to_end(io_, take_kept_update(pending_))) << name;
  }
}

// The refusals each spoil one setting: no endpoint, a scheme other than http or https, and a key
// whose spaces are not Base64. The last call combines the good endpoint and key and must succeed,
// which shows that the refusals came from the spoiled setting.
TEST(UpdaterBuildTest, RefusesSettingsItCannotWorkWith) {
  const std::string key =
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRTI5RDc0MEE3MDcxQzc4NgpSV1NHeDNGd0NuU2Q0dWtudDdnRC9sM3VYMD"
      "h2S1pPNlJWMit5Zld4VWNjQWlsTXBueTFDaGIzbgo=";
  EXPECT_EQ(shell::Updater::build({.endpoints = {}, .public_key = key}, "0.2.3").error(),
            "the updater has no endpoint");
  EXPECT_EQ(shell::Updater::build({.endpoints = {"ftp://u/latest.json"}, .public_key = key}, "0.2.3").error(),
            "the update endpoint is not http or https: ftp://u/latest.json");
  EXPECT_EQ(
      shell::Updater::build({.endpoints = {"https://u/latest.json"}, .public_key = "the Base64 of the key"}, "0.2.3")
          .error(),
      "the updater's public key is not Base64");
  EXPECT_TRUE(shell::Updater::build({.endpoints = {"https://u/latest.json"}, .public_key = key}, "0.2.3"));
}

}  // namespace
}  // namespace vantorix
