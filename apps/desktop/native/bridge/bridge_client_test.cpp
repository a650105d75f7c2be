/*
 * Runs forward_tool_call against a scripted server that shares its io_context, so one thread
 * drives both ends. The fixture writes the rendezvous file with the port of its own acceptor, and
 * call starts the server side before the client. What the server received stays in the fixture for
 * the tests to compare. Tests of a refused file or a missing server run the client alone.
 */
#include "bridge/bridge_client.h"

#include "bridge/messages.h"
#include "bridge/time_limits_test_support.h"
#include "http/loopback_test_support.h"
#include "http/message.h"

#include <asio/detached.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

namespace vantorix {
namespace {

using asio::ip::tcp;
using testing::run_to_end;

const std::string kSecret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The length is taken from the body, so these responses are always complete; the cut-off ones are
// written out by hand.
std::string response(std::string_view status_line, std::string_view body) {
  return std::string(status_line) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + std::string(body);
}

// Plays the desktop's bridge server for one connection with a scripted response.
class BridgeClientTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's folder. The
  // acceptor is bound before this runs, so its port can already go into the file.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("vantorix-bridge-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    write_rendezvous(rendezvous_text({port(), kSecret}));
    testing::shorten_bridge_time_limits();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  std::filesystem::path rendezvous_file() const { return folder_ / "assistant.json"; }
  void write_rendezvous(const std::string& text) { std::ofstream(rendezvous_file()) << text; }

  // Calls the tool while the fake desktop answers with `raw_response` (none: it never answers).
  Reply call(std::optional<std::string> raw_response, nlohmann::json arguments = nlohmann::json::object()) {
    asio::co_spawn(io_, answer_once(std::move(raw_response)), asio::detached);
    return run_to_end(io_, forward_tool_call(rendezvous_file(), "company", std::move(arguments)));
  }

  asio::awaitable<void> answer_once(std::optional<std::string> raw_response) {
    auto socket = co_await acceptor_.async_accept(asio::use_awaitable);
    auto head = co_await http::read_head(socket);
    // Without a readable head the recorded request stays that of the call before.
    if (!head) co_return;
    auto body = co_await http::read_body(socket, head->headers, head->rest);
    // The head may be moved only now, after read_body has used its headers and rest. Recording
    // comes before the answer, so the request is complete once the client has its reply.
    request_ = std::move(*head);
    request_body_ = body.value_or("");
    if (raw_response) {
      co_await asio::async_write(socket, asio::buffer(*raw_response), asio::use_awaitable);
      co_return;
    }
    // Never answer: hold the connection until the client drops it.
    co_await http::read_head(socket);
  }

  // Declared before the acceptor, which is built on it and must be destroyed first.
  asio::io_context io_;
  // Port 0 lets the system pick a free port, which port() reads back.
  tcp::acceptor acceptor_{io_, {asio::ip::make_address("127.0.0.1"), 0}};
  std::filesystem::path folder_;
  http::RequestHead request_;
  std::string request_body_;
};

TEST_F(BridgeClientTest, PostsTheCallWithTheBearerSecret) {
  // The arguments are given as b, a but expected as a, b below, because the JSON object keeps its
  // keys sorted; the null member must survive too.
  const Reply reply = call(response("HTTP/1.1 200 OK", R"({"text":"{\"name\":\"ACME\"}","isError":false})"),
                           {{"b", 1}, {"a", nullptr}});
  EXPECT_EQ(reply, (Reply{R"({"name":"ACME"})", false}));
  EXPECT_EQ(request_.first_line, "POST /call HTTP/1.1");
  const std::string body = R"({"name":"company","arguments":{"a":null,"b":1}})";
  const http::Headers expected{{"host", "127.0.0.1:" + std::to_string(port())},
                               {"authorization", "Bearer " + kSecret},
                               {"content-type", "application/json"},
                               {"content-length", std::to_string(body.size())},
                               {"connection", "close"}};
  EXPECT_EQ(request_.headers, expected);
  EXPECT_EQ(request_body_, body);
}

// The first three cases count as status 200, the next two have a body that is no valid reply, and
// the rest end as unreachable. Among those, the 403 carries a valid reply that must not get
// through, and the last two break off inside the body and inside the head.
TEST_F(BridgeClientTest, MapsTheDesktopsAnswers) {
  const Reply unreachable{std::string(kUnreachableText), true};
  struct Case {
    std::string response;
    Reply reply;
  } cases[] = {
      {response("HTTP/1.1 200 OK", R"({"text":"no such entry","isError":true})"), {"no such entry", true}},
      {response("HTTP/1.1 200", R"({"text":"bare","isError":false})"), {"bare", false}},
      {response("HTTP/1.1 +200 OK", R"({"text":"plus","isError":false})"), {"plus", false}},
      {response("HTTP/1.1 200 OK", R"({"text":"x"})"), {std::string(kUnreadableText), true}},
      {response("HTTP/1.1 200 OK", "not json"), {std::string(kUnreadableText), true}},
      {response("HTTP/1.1 401 Unauthorized", R"({"error":"refused"})"), unreachable},
      {response("HTTP/1.1 403 Forbidden", R"({"text":"x","isError":false})"), unreachable},
      {response("HTTP/1.1 404 Not Found", R"({"error":"refused"})"), unreachable},
      {response("HTTP/1.1  200 OK", R"({"text":"x","isError":false})"), unreachable},
      {response("HTTP/1.1", R"({"text":"x","isError":false})"), unreachable},
      {response("HTTP/1.1 70000 OK", R"({"text":"x","isError":false})"), unreachable},
      {"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"text\":", unreachable},
      {"HTTP/1.1 200 OK\r\n", unreachable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.response), c.reply) << c.response;
  }
}

TEST_F(BridgeClientTest, WithoutADesktopTheCallIsUnreachable) {
  const Reply unreachable{std::string(kUnreachableText), true};
  std::filesystem::remove(rendezvous_file());
  EXPECT_EQ(run_to_end(io_, forward_tool_call(rendezvous_file(), "company", {})), unreachable);

  // Read before the close, since a closed acceptor has no local endpoint to ask.
  const std::uint16_t closed_port = port();
  acceptor_.close();
  write_rendezvous(rendezvous_text({closed_port, kSecret}));
  EXPECT_EQ(run_to_end(io_, forward_tool_call(rendezvous_file(), "company", {})), unreachable);

  write_rendezvous(R"({"port":"80","secret":"s"})");
  EXPECT_EQ(run_to_end(io_, forward_tool_call(rendezvous_file(), "company", {})), unreachable);
}

TEST_F(BridgeClientTest, OnlyASmallRegularFileWritableByItsOwnerAloneIsBelieved) {
  const Reply unreachable{std::string(kUnreachableText), true};
  // No server coroutine runs here, but the acceptor still listens. A good file wrongly believed
  // would therefore connect, wait and end with the took-too-long text, which differs from the
  // expected one.
  const auto refused = [&] { return run_to_end(io_, forward_tool_call(rendezvous_file(), "company", {})); };
  const std::string good = rendezvous_text({port(), kSecret});

  for (const mode_t mode : {0620, 0602, 0666}) {
    // Writing keeps the mode of an existing file, so the mode is set after each write. The owner
    // may write in all three modes, so the next round can open the file again.
    write_rendezvous(good);
    ::chmod(rendezvous_file().c_str(), mode);
    EXPECT_EQ(refused(), unreachable) << std::oct << mode;
  }
  // Blanks after the value are valid JSON, so the size above 4096 is what gets this file refused.
  write_rendezvous(good + std::string(5000, ' '));
  ::chmod(rendezvous_file().c_str(), 0600);
  EXPECT_EQ(refused(), unreachable);

  // Neither a device that never ends nor a FIFO that never answers holds the caller.
  for (const char* target : {"/dev/zero", "/dev/null"}) {
    std::filesystem::remove(rendezvous_file());
    // Creating a link fails if the name is taken, hence the removal before it.
    std::filesystem::create_symlink(target, rendezvous_file());
    EXPECT_EQ(refused(), unreachable) << target;
  }
  std::filesystem::remove(rendezvous_file());
  // Mode 0600 passes the permission check, leaving the file type as the reason for refusal.
  ASSERT_EQ(::mkfifo(rendezvous_file().c_str(), 0600), 0);
  EXPECT_EQ(refused(), unreachable);
  std::filesystem::remove(rendezvous_file());
  // The target is a good file, so being a link is all that is wrong with it.
  const auto real = folder_ / "elsewhere.json";
  std::ofstream(real) << good;
  std::filesystem::create_symlink(real, rendezvous_file());
  EXPECT_EQ(refused(), unreachable);

  // The desktop's own file, 0600, is still read.
  std::filesystem::remove(rendezvous_file());
  // With the link removed, this creates a new file instead of writing through to elsewhere.json.
  write_rendezvous(good);
  ::chmod(rendezvous_file().c_str(), 0600);
  EXPECT_EQ(call(response("HTTP/1.1 200 OK", R"({"text":"read","isError":false})")), (Reply{"read", false}));
}

TEST_F(BridgeClientTest, ADesktopThatNeverAnswersTakesTooLong) {
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(call(std::nullopt), (Reply{std::string(kTookTooLongText), true}));
  // The lower bound shows that the exchange limit ran out and that no earlier failure ended the
  // call.
  EXPECT_GE(std::chrono::steady_clock::now() - started, testing::kShortBridgeTimeLimits.exchange);
}

}  // namespace
}  // namespace vantorix
