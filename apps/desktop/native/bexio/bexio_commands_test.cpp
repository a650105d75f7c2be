#include "bexio/bexio_commands.h"

#include "app/dispatcher.h"
#include "app/session_commands.h"
#include "bexio/bexio_client.h"
#include "http/loopback_test_support.h"
#include "base/log.h"
#include "stand_in_process.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/tcp.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vantorix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using vantorix::testing::run_to_end;
using vantorix::testing::StandInProcess;

constexpr std::string_view kToken = "bexio-fixture-token";

// The commands against the bexio stand-in (tests/stand-ins/bexio), each test with a fresh state.
class BexioCommands : public ::testing::Test {
 protected:
  // Starting the process once serves the whole suite. The process id in the folder's name keeps
  // test runs at the same time out of each other's logs.
  static void SetUpTestSuite() {
    stand_in_ = new StandInProcess("tests/stand-ins/bexio/main.ts");
    folder_ = new fs::path(fs::temp_directory_path() / ("vantorix-bexio-" + std::to_string(::getpid())));
    log::configure(log::Level::Warn, log_file());
  }
  static void TearDownTestSuite() {
    delete stand_in_;
    fs::remove_all(*folder_);
    delete folder_;
  }
  void SetUp() override { stand_in_->control("POST", "reset"); }

  static fs::path log_file() { return *folder_ / "logs" / "Vantorix.log"; }
  // Reads the whole file, which grows over the suite. Tests therefore look for a text being there
  // or not, and do not count lines.
  static std::string log_text() {
    std::ifstream in(log_file());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Fields left out keep their usual value: the rate-limit test scripts headers alone and still
  // gets the normal body. A scripted answer is used up by one request.
  void script(const json& scripted) { stand_in_->control("POST", "script", scripted); }
  json requests() { return stand_in_->control("GET", "log"); }
  std::string base() const { return stand_in_->origin(); }

  // The answer as text: the JSON, the bytes' text or "rejected: " and the key.
  std::string connect(std::string token) {
    return text_of(run_to_end(io_, bexio_connect(state_, base(), std::move(token))));
  }
  std::string get(std::string path) { return text_of(run_to_end(io_, bexio_get(state_, base(), std::move(path)))); }
  std::string download(std::string path) {
    return text_of(run_to_end(io_, bexio_download(state_, base(), std::move(path))));
  }
  std::string disconnect() { return text_of(run_to_end(io_, bexio_disconnect(state_))); }

  // The lock is free between commands; the test looks while no command runs.
  BexioConnection& connection() { return *run_to_end(io_, connection_of(state_)); }
  // Returns the address of the connection inside the BexioState, so the pointer stays valid after
  // `access` has released the lock.
  static asio::awaitable<BexioConnection*> connection_of(BexioState& state) {
    auto access = co_await state.connection.lock();
    co_return &*access;
  }

  // A plain coroutine, not a lambda: a lambda's captures would end before its coroutine does.
  static asio::awaitable<void> get_into(std::vector<std::string>& answers, BexioState& state, std::string base,
                                        std::string path) {
    // base and path are the coroutine's own copies, but answers and state are references and must
    // outlive io_.run().
    auto answer = co_await bexio_get(state, std::move(base), std::move(path));
    answers.push_back(text_of(answer));
  }

  // dump() puts JSON text in quotes, so a company name reads "\"Muster Treuhand AG\"", while
  // downloaded bytes appear bare.
  static std::string text_of(const CommandResult& result) {
    if (!result) return "rejected: " + result.error();
    if (const auto* bytes = std::get_if<Bytes>(&*result)) return std::string(bytes->begin(), bytes->end());
    return std::get<json>(*result).dump();
  }

  static StandInProcess* stand_in_;
  static fs::path* folder_;
  asio::io_context io_;
  BexioState state_;
};

StandInProcess* BexioCommands::stand_in_ = nullptr;
fs::path* BexioCommands::folder_ = nullptr;

// The other tests call the functions directly, so a name missing from the dispatcher would show
// only here.
TEST(BexioCommandNames, AreInTheDispatchersTable) {
  for (std::string_view name : {"bexio_connect", "bexio_disconnect", "bexio_get", "bexio_download"}) {
    EXPECT_TRUE(is_command(name)) << name;
  }
}

TEST_F(BexioCommands, ConnectKeepsTheTrimmedTokenAndAnswersTheCompanysName) {
  // U+00A0 and U+3000 are blanks outside ASCII; a trim that knew only ASCII would leave them on
  // the token and break the header.
  EXPECT_EQ(connect(" \t\u00a0" + std::string(kToken) + "\u3000\n"), "\"Muster Treuhand AG\"");
  EXPECT_EQ(connection().token, kToken);
  const json logged = requests();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0]["path"], "/2.0/company_profile");
  EXPECT_EQ(logged[0]["accept"], "application/json");
  EXPECT_EQ(logged[0]["authorization"], "Bearer " + std::string(kToken));
}

TEST_F(BexioCommands, ConnectAnswersTheEmptyNameWhenTheProfileHasNoTextName) {
  // The bodies take different ways through company_name_of: a name that is a number, no name, an
  // empty list, a first entry without a name, a text in place of an object, and the null that a
  // 404 becomes.
  for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{
           {200, R"({"name": 5})"}, {200, "{}"}, {200, "[]"}, {200, R"([{"id": 1}])"}, {200, "\"text\""}, {404, ""}}) {
    // A fresh state has no last request, so the rows do not wait out the spacing; with one state
    // the six rows would take at least 5 x 1.1 s.
    BexioState fresh;
    script({{"path", "/2.0/company_profile"}, {"status", status}, {"body", body}});
    EXPECT_EQ(text_of(run_to_end(io_, bexio_connect(fresh, base(), std::string(kToken)))), "\"\"") << status << body;
  }
}

TEST_F(BexioCommands, AFailedConnectForgetsTheToken) {
  for (const auto& [token, scripted, key] : std::vector<std::tuple<std::string, json, std::string>>{
           {"wrong-token", nullptr, "bexio.unauthorized"},
           {std::string(kToken), {{"status", 403}}, "bexio.unauthorized"},
           {std::string(kToken), {{"status", 200}, {"body", "<html>"}}, "bexio.failed"},
           {std::string(kToken), {{"status", 503}}, "bexio.failed"}}) {
    BexioState fresh;
    if (!scripted.is_null()) script(scripted);
    EXPECT_EQ(text_of(run_to_end(io_, bexio_connect(fresh, base(), token))), "rejected: " + key);
    // notConnected, and not another error, proves that the token is gone.
    EXPECT_EQ(text_of(run_to_end(io_, bexio_get(fresh, base(), "/2.0/contact"))), "rejected: bexio.notConnected");
  }
}

TEST_F(BexioCommands, GetAnswersBexiosJsonAndNullForAPathBexioDoesNotKnow) {
  // Setting the token directly saves the connect request and the spacing after it, and keeps the
  // request log to what the test asks.
  connection().token = kToken;
  EXPECT_EQ(get("/2.0/title"), R"([{"id":1,"name":"Dr."}])");
  const json page = json::parse(get("/2.0/accounts?limit=2&offset=2"));
  ASSERT_EQ(page.size(), 2u);  // the third and fourth of the stand-in's chart
  EXPECT_EQ(page[0]["account_no"], "1025");
  EXPECT_EQ(page[1]["account_no"], "1100");
  EXPECT_EQ(get("/2.0/no_such_thing"), "null");
}

TEST_F(BexioCommands, DownloadAnswersTheBytesAndFailsForAPathBexioDoesNotKnow) {
  connection().token = kToken;
  EXPECT_TRUE(download("/3.0/files/5007/download").starts_with("%PDF-"));
  EXPECT_EQ(download("/3.0/files/99/download"), "rejected: bexio.failed");
  const json logged = requests();
  // The unknown file was asked for too: its failure comes from bexio's 404 and not from the path
  // rule.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0]["accept"], "*/*");
}

TEST_F(BexioCommands, APathAgainstTheRulesIsRefusedWithoutARequest) {
  EXPECT_EQ(get("/2.0/../admin"), "rejected: bexio.failed");  // before the token is even looked at
  connection().token = kToken;
  // The paths fail for different reasons: '%' and '#' are not allowed characters, and the two in
  // the middle do not begin with an API version.
  for (std::string path : {"/2.0/%2e%2e/admin", "//evil.example/2.0/x", "@evil.example/2.0/x", "/2.0/x?a=1#b"}) {
    EXPECT_EQ(get(path), "rejected: bexio.failed") << path;
    EXPECT_EQ(download(path), "rejected: bexio.failed") << path;
  }
  EXPECT_EQ(requests().size(), 0u);
  // With no time noted, a refused path does not make the next request wait for the spacing.
  EXPECT_FALSE(connection().last_request_at);
}

TEST_F(BexioCommands, WithoutATokenNothingIsAskedAndDisconnectAnswersNull) {
  EXPECT_EQ(disconnect(), "null");
  EXPECT_EQ(get("/2.0/contact"), "rejected: bexio.notConnected");
  EXPECT_EQ(connect(std::string(kToken)), "\"Muster Treuhand AG\"");
  EXPECT_EQ(disconnect(), "null");
  EXPECT_EQ(download("/3.0/files/5/download"), "rejected: bexio.notConnected");
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(BexioCommands, AnUnexpectedStatusIsLoggedWithItsNumberAndTheTokenNever) {
  connection().token = kToken;
  script({{"status", 500}, {"body", "oops"}});
  EXPECT_EQ(get("/2.0/contact"), "rejected: bexio.failed");
  script({{"status", 302}, {"headers", {{"Location", "https://evil.example/"}}}});
  EXPECT_EQ(download("/3.0/files/5/download"), "rejected: bexio.failed");
  const std::string logged = log_text();
  EXPECT_NE(logged.find("[WARN][vantorix_desktop_lib::bexio] bexio: HTTP 500"), std::string::npos) << logged;
  EXPECT_NE(logged.find("bexio: HTTP 302"), std::string::npos) << logged;
  // The log file is shared, so this also covers what earlier tests of the suite wrote.
  EXPECT_EQ(logged.find(kToken), std::string::npos);
  EXPECT_EQ(requests().size(), 2u);  // the redirect is not followed
}

TEST_F(BexioCommands, ARequestThatCannotGoOutIsANetworkFailure) {
  // Port 0 lets the system pick a free port. Once the acceptor is closed nobody listens there, so
  // connecting is refused and no status arrives.
  asio::ip::tcp::acceptor closed(io_, {asio::ip::make_address("127.0.0.1"), 0});
  const std::string nobody = "http://127.0.0.1:" + std::to_string(closed.local_endpoint().port());
  closed.close();
  connection().token = kToken;
  EXPECT_EQ(text_of(run_to_end(io_, bexio_get(state_, nobody, "/2.0/contact"))), "rejected: bexio.network");
  EXPECT_EQ(text_of(run_to_end(io_, bexio_download(state_, nobody, "/3.0/files/5/download"))),
            "rejected: bexio.network");
  // A token that would end the header early never reaches a request.
  const std::string smuggling = "abc\r\nX-Injected: yes";
  // Set directly, past the trim in bexio_connect, which would not remove a line break in the
  // middle anyway. can_stand_in_header refuses it before a client is made.
  connection().token = smuggling;
  EXPECT_EQ(get("/2.0/contact"), "rejected: bexio.network");
  EXPECT_EQ(requests().size(), 0u);
  EXPECT_EQ(connection().token, smuggling);  // only a failed connect forgets the token
  const std::string logged = log_text();
  EXPECT_NE(logged.find("[WARN][vantorix_desktop_lib::bexio] bexio: "), std::string::npos) << logged;
  // The warning gives the reason without quoting the token.
  EXPECT_EQ(logged.find("X-Injected"), std::string::npos);
}

TEST_F(BexioCommands, TwoRequestsAskedTogetherBothAnswerAndTheSecondStartsOnePointOneSecondsLater) {
  connection().token = kToken;
  std::vector<std::string> answers;
  const auto asked = std::chrono::steady_clock::now();
  // Both coroutines are queued before the context runs. The first one takes the lock and the
  // second waits for it, which is why the answers come in this order.
  asio::co_spawn(io_, get_into(answers, state_, base(), "/2.0/title"), asio::detached);
  asio::co_spawn(io_, get_into(answers, state_, base(), "/2.0/language"), asio::detached);
  // connection() has already run io_ to its end, and a stopped context returns from run() at once
  // until it is restarted.
  io_.restart();
  io_.run();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], R"([{"id":1,"name":"Dr."}])");
  EXPECT_EQ(answers[1], R"([{"id":1,"iso_639_1":"de","name":"Deutsch"}])");
  // The first started no earlier than `asked`; the second is the last one started.
  EXPECT_GE(*connection().last_request_at - asked, 1100ms);
  EXPECT_EQ(requests().size(), 2u);
}

TEST_F(BexioCommands, FewRequestsLeftHoldTheAnswerBackForTheResetPlusOneSecond) {
  connection().token = kToken;
  // "+2" reads as 2, which is below 3, and a reset of 0 gives 0 + 1 = 1 second.
  script({{"headers", {{"RateLimit-Remaining", "+2"}, {"RateLimit-Reset", "0"}}}});
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(get("/2.0/title"), R"([{"id":1,"name":"Dr."}])");
  EXPECT_GE(std::chrono::steady_clock::now() - asked, 1s);
}

// One computer, several companies: the next user who signs in finds no connection to the
// previous one's bexio, while bexio's pace and a 429's pause stay as they were.
TEST_F(BexioCommands, ASignOutDropsTheConnectionAsADisconnectDoes) {
  EXPECT_EQ(connect(std::string(kToken)), "\"Muster Treuhand AG\"");
  EXPECT_EQ(get("/2.0/title"), R"([{"id":1,"name":"Dr."}])");
  const auto last_request_at = connection().last_request_at;
  // Ten seconds ago is well within the 600, so the pause holds throughout the rest of this test.
  const auto rate_limited_at = std::chrono::steady_clock::now() - 10s;
  connection().rate_limited_at = rate_limited_at;

  SessionState session(Config{.client_id = "local-desktop-client", .api_url = "http://127.0.0.1:17102"});
  shell::StorePlugin stores(io_.get_executor());
  SessionStore store(stores, *folder_);
  ExportState exports;
  EXPECT_EQ(text_of(run_to_end(io_, logout(session, store, {state_, exports}))), "null");

  // The pause holds as well, yet the answer is notConnected: the missing token is noticed before
  // the pause.
  EXPECT_EQ(get("/2.0/title"), "rejected: bexio.notConnected");
  EXPECT_EQ(download("/3.0/files/5007/download"), "rejected: bexio.notConnected");
  // The connect and the first get; nothing was sent after the sign-out.
  EXPECT_EQ(requests().size(), 2u);
  // A sign-out that replaced the whole connection would lose both times, and the next user could
  // ask again too early.
  EXPECT_EQ(connection().last_request_at, last_request_at);
  EXPECT_EQ(connection().rate_limited_at, rate_limited_at);
}

TEST_F(BexioCommands, After429EveryRequestWaitsSixHundredSecondsAcrossDisconnectAndConnect) {
  connection().token = kToken;
  script({{"status", 429}});
  EXPECT_EQ(get("/2.0/contact"), "rejected: bexio.rateLimited");
  ASSERT_TRUE(connection().rate_limited_at);
  // From here to the connect nothing is sent: the noted time alone answers, which the count of one
  // request below confirms.
  EXPECT_EQ(get("/2.0/contact"), "rejected: bexio.rateLimited");
  EXPECT_EQ(download("/3.0/files/5/download"), "rejected: bexio.rateLimited");
  EXPECT_EQ(disconnect(), "null");
  // The connect puts its token in, meets the pause and, like any failed connect, takes the token
  // out again.
  EXPECT_EQ(connect(std::string(kToken)), "rejected: bexio.rateLimited");
  EXPECT_FALSE(connection().token);
  EXPECT_EQ(requests().size(), 1u);

  connection().token = kToken;
  // Moving the noted time back replaces the waiting. At 599 s less than a second may pass before
  // the check, or the pause would be over.
  connection().rate_limited_at = std::chrono::steady_clock::now() - 599s;
  EXPECT_EQ(get("/2.0/title"), "rejected: bexio.rateLimited");
  connection().rate_limited_at = std::chrono::steady_clock::now() - 600s;
  EXPECT_EQ(get("/2.0/title"), R"([{"id":1,"name":"Dr."}])");
  // The first request after the pause clears the time, so a later one does not have to judge it
  // again.
  EXPECT_FALSE(connection().rate_limited_at);
  EXPECT_EQ(requests().size(), 2u);
}

}  // namespace
}  // namespace vantorix
