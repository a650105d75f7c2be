/*
 * Runs the real bridge server on loopback sockets, with a fake window and a temporary data folder.
 * A call travels from the bridge client, a raw socket or curl through the server to FakeWindow,
 * which records it; the reply returns through assistant_reply, either from inside the event or
 * later from the test. Server and client coroutines share the fixture's thread pool while the test
 * thread blocks on their futures. The time limits are shortened before a server starts, because
 * each server run takes its copy at the start.
 */
#include "assistant/assistant.h"

#include "assistant/bridge_server.h"
#include "bridge/bridge_client.h"
#include "bridge/messages.h"
#include "bridge/time_limits_test_support.h"

#include <asio/co_spawn.hpp>
#include <asio/read.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <asio/write.hpp>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace vantorix {
namespace {

using asio::ip::tcp;
using json = nlohmann::json;
using namespace std::chrono_literals;

// Plays the window: records every event and may answer it at once.
class FakeWindow : public shell::EventSink {
 public:
  struct Event {
    std::string label;
    std::string name;
    json payload;
  };

  // Records the event first, so a test that has seen the reply also finds the event. The lock is
  // released before on_call, which runs on the emitting thread and may reply straight away.
  // Returning false plays a closed window, though the event is recorded even then.
  bool emit_to(std::string_view label, std::string_view event, const json& payload) override {
    {
      std::lock_guard guard(lock_);
      events_.push_back({std::string(label), std::string(event), payload});
    }
    changed_.notify_all();
    if (on_call) on_call(payload);
    return open;
  }

  // The index-th event, waiting for it up to a few seconds.
  std::optional<Event> event(std::size_t index) {
    std::unique_lock guard(lock_);
    // Index 0 needs one recorded event, index 1 needs two; an event that is already there is
    // returned without waiting.
    if (!changed_.wait_for(guard, 5s, [&] { return events_.size() > index; })) return std::nullopt;
    return events_[index];
  }
  std::size_t count() {
    std::lock_guard guard(lock_);
    return events_.size();
  }

  std::function<void(const json&)> on_call;
  std::atomic<bool> open{true};

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

class BridgeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart; the removal below clears
    // what an earlier run with the same id left.
    base_ = std::filesystem::temp_directory_path() / ("vantorix-assistant-" + std::to_string(getpid()));
    std::filesystem::remove_all(base_);
    setenv("XDG_DATA_HOME", base_.c_str(), 1);
    testing::shorten_bridge_time_limits();
  }
  // The order matters: the stop closes the listener and answers the waiting calls, and only then
  // can join return, since a pending accept would keep the pool busy for good. The folder goes
  // last, when no task uses it.
  void TearDown() override {
    run(assistant_stop(state_));
    pool_.join();
    std::filesystem::remove_all(base_);
  }

  template <typename T>
  T run(asio::awaitable<T> task) {
    // Blocks the calling thread until the task ends and rethrows what it threw. Call it from the
    // test thread, not from a pool thread that the task may need.
    return asio::co_spawn(pool_, std::move(task), asio::use_future).get();
  }

  void start() {
    // A failed ASSERT leaves only this helper, not the test that called it. The error text is read
    // only on failure.
    auto started = run(assistant_start(state_, pool_.get_executor(), window_));
    ASSERT_TRUE(started) << started.error();
  }

  bool server_running() {
    // The coroutine reaches this through the lambda object, which is a temporary. That holds
    // because run blocks until the coroutine has ended, within the same full expression.
    return run([this]() -> asio::awaitable<bool> {
      auto server = co_await state_.server.lock();
      co_return *server != nullptr;
    }());
  }

  std::filesystem::path rendezvous_file() const { return base_ / "app.vantorix.desktop" / "assistant.json"; }
  Rendezvous rendezvous() const {
    std::ifstream file(rendezvous_file());
    std::stringstream text;
    text << file.rdbuf();
    // value() throws when the text does not parse, which fails the test.
    return parse_rendezvous(text.str()).value();
  }

  // One tool call the way the `mcp` process makes it.
  Reply call(std::string name, json arguments = json::object()) {
    return run(forward_tool_call(rendezvous_file(), std::move(name), std::move(arguments)));
  }
  std::future<Reply> call_later(std::string name) {
    return asio::co_spawn(pool_, forward_tool_call(rendezvous_file(), std::move(name), json::object()),
                          asio::use_future);
  }

  // Sends raw bytes and answers everything that came back until the server closed.
  std::string exchange(std::string_view request) {
    // The calls on this socket are blocking, so the io_context never has to run.
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), rendezvous().port});
    asio::write(socket, asio::buffer(request));
    std::string response;
    asio::error_code ignored;
    // Reading goes on until the connection ends, so an end-of-file error is the normal outcome and
    // the bytes received so far are the answer.
    asio::read(socket, asio::dynamic_buffer(response), ignored);
    return response;
  }

  // Meets each check made before the body is parsed: route, no Origin, a Host with the exact port,
  // and the secret. What the server answers then depends on the body alone.
  std::string good_request(std::string_view body) {
    const auto r = rendezvous();
    return "POST /call HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(r.port) + "\r\nAuthorization: Bearer " +
           r.secret + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
  }

  void answer_at_once(std::string text, bool is_error = false) {
    // The reply is delivered while emit_to is still running, before the server begins to wait for
    // it, so this also exercises the filing of the slot ahead of the event.
    window_.on_call = [this, text, is_error](const json& payload) {
      assistant_reply(state_, payload.at("id").get<std::uint64_t>(), text, is_error);
    };
  }

  std::filesystem::path base_;
  AssistantState state_;
  FakeWindow window_;
  // Declared last and so destroyed first: its tasks refer to state_ and window_.
  asio::thread_pool pool_{2};
};

TEST_F(BridgeServerTest, StartWritesTheRendezvousFileForTheUserAlone) {
  start();
  struct stat info {};
  ASSERT_EQ(::stat(rendezvous_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const auto first = rendezvous();
  EXPECT_NE(first.port, 0);
  // 32 random bytes, written as two hex digits each.
  EXPECT_EQ(first.secret.size(), 64u);
  EXPECT_EQ(first.secret.find_first_not_of("0123456789abcdef"), std::string::npos);

  // The server slot is filled, so this start returns early and must leave the file's port and
  // secret as they were.
  start();
  const auto second = rendezvous();
  EXPECT_EQ(second.port, first.port);
  EXPECT_EQ(second.secret, first.secret);
}

TEST_F(BridgeServerTest, StopRemovesTheTemporariesThatAKilledWriteOfTheFileLeft) {
  const auto folder = rendezvous_file().parent_path();
  std::filesystem::create_directories(folder);
  // The two names differ only in their endings: the one with six random-looking characters must
  // go, while the neighbour ending in .old must stay.
  const auto leftover = folder / "assistant.json.Xy12zW";
  const auto other = folder / "assistant.json.old";
  for (const auto& path : {leftover, other}) std::ofstream(path) << R"({"port":1,"secret":"left"})";
  start();
  run(assistant_stop(state_));
  EXPECT_FALSE(std::filesystem::exists(rendezvous_file()));
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(std::filesystem::exists(other));
}

// Whether every socket of this process bound to the port is closed on exec.
bool server_sockets_close_on_exec(std::uint16_t port, std::size_t expected_count) {
  // Counting guards against a pass with nothing checked. Accepted sockets share the listener's
  // local port, while the client ends in this same process have ports of their own and are
  // skipped, as are descriptors that are not sockets.
  std::size_t found = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
    if (address.sin_family != AF_INET || ntohs(address.sin_port) != port) continue;
    ++found;
    if ((::fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) return false;
  }
  return found == expected_count;
}

TEST_F(BridgeServerTest, TheServersSocketsAreClosedOnExec) {
  start();
  const auto port = rendezvous().port;
  EXPECT_TRUE(server_sockets_close_on_exec(port, 1));
  auto waiting = call_later("company");
  ASSERT_TRUE(window_.event(0));
  // Once the event has arrived, the call's connection is open and waiting, so there are two
  // sockets: the listener and that connection.
  EXPECT_TRUE(server_sockets_close_on_exec(port, 2));
  // The fixture's state is new, so the first call has id 0.
  assistant_reply(state_, 0, "done", false);
  EXPECT_EQ(waiting.get(), (Reply{"done", false}));
}

TEST_F(BridgeServerTest, ACallReachesTheWindowAndItsReplyComesBack) {
  start();
  answer_at_once("{\"name\":\"ACME\"}");
  EXPECT_EQ(call("company", {{"b", 2}, {"a", 1}}), (Reply{"{\"name\":\"ACME\"}", false}));
  const auto event = window_.event(0);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->label, "main");
  EXPECT_EQ(event->name, "assistant-call");
  // The arguments were given as b, a but come out as a, b, because nlohmann::json keeps object
  // keys sorted; the same goes for the outer keys.
  EXPECT_EQ(event->payload.dump(), R"({"arguments":{"a":1,"b":2},"id":0,"name":"company"})");

  answer_at_once("service says no", true);
  EXPECT_EQ(call("accounts"), (Reply{"service says no", true}));
  EXPECT_EQ(window_.event(1)->payload.at("id"), 1);
}

TEST_F(BridgeServerTest, ABodyWithoutArgumentsIsACallWithNull) {
  start();
  answer_at_once("ok");
  // The response begins with its status line and headers, so the JSON body is searched for rather
  // than compared whole.
  EXPECT_NE(exchange(good_request(R"({"name":"company"})")).find(R"({"text":"ok","isError":false})"),
            std::string::npos);
  EXPECT_TRUE(window_.event(0)->payload.at("arguments").is_null());
}

// Runs curl against the server; answers the status code and the body.
std::pair<int, std::string> curl(const std::string& arguments) {
  const std::string command = "curl -s -m 10 -o - -w '\\n%{http_code}' " + arguments;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char chunk[4096];
  while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
  ::pclose(pipe);
  // The -w option adds a newline and the status after the body, as in {"error":"refused"} followed
  // by 404 on its own line. Splitting at the last newline keeps any newlines inside the body.
  const auto last_line = output.rfind('\n');
  return {std::atoi(output.c_str() + last_line + 1), output.substr(0, last_line)};
}

TEST_F(BridgeServerTest, RefusesWhatIsNotAGoodCall) {
  start();
  const auto r = rendezvous();
  const std::string url = "http://127.0.0.1:" + std::to_string(r.port);
  const std::string auth = "-H 'Authorization: Bearer " + r.secret + "' ";
  const std::string body = "--data-binary '{\"name\":\"company\"}' ";
  // Most cases break one rule and keep the others, following the server's order: route, Origin,
  // Host, secret, body. The x in a wrong secret is no hex digit, so it can never match by chance.
  // The last case announces 8388609 bytes, one more than 8 MiB (8 x 1024 x 1024 = 8388608); it
  // gets 400 and not 404 for its path, because reading the request fails before the route is
  // looked at.
  struct Case {
    std::string arguments;
    int status;
    std::string body;
  } cases[] = {
      {"-X GET " + auth + url + "/call", 404, R"({"error":"refused"})"},
      {auth + body + url + "/call/", 404, R"({"error":"refused"})"},
      {auth + body + url + "/CALL", 404, R"({"error":"refused"})"},
      {auth + body + "-H 'Origin: https://example.org' " + url + "/call", 403, R"({"error":"refused"})"},
      {auth + body + "-H 'Host: localhost:" + std::to_string(r.port) + "' " + url + "/call", 403,
       R"({"error":"refused"})"},
      {auth + body + "-H 'Host:' " + url + "/call", 403, R"({"error":"refused"})"},
      {body + url + "/call", 401, R"({"error":"refused"})"},
      {"-H 'Authorization: Bearer " + r.secret.substr(0, 63) + "x' " + body + url + "/call", 401,
       R"({"error":"refused"})"},
      {"-H 'Authorization: Bearer " + r.secret.substr(0, 63) + "' " + body + url + "/call", 401,
       R"({"error":"refused"})"},
      {"-H 'Authorization: bearer " + r.secret + "' " + body + url + "/call", 401, R"({"error":"refused"})"},
      {auth + "--data-binary '{\"arguments\":{}}' " + url + "/call", 400, R"({"error":"bad call"})"},
      {auth + "--data-binary '{\"name\":\"a\",\"name\":\"b\"}' " + url + "/call", 400, R"({"error":"bad call"})"},
      {"-H 'Content-Length: 8388609' " + url + "/elsewhere", 400, R"({"error":"bad request"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(curl(c.arguments), std::pair(c.status, c.body)) << c.arguments;
  }
  // Not one of the refused requests may have reached the window.
  EXPECT_EQ(window_.count(), 0u);
  // A first line without a blank has no method and path to split, so reading the request fails.
  // The expected text is 24 characters long.
  EXPECT_EQ(exchange("garbage\r\n\r\n").substr(0, 24), "HTTP/1.1 400 Bad Request");
}

TEST_F(BridgeServerTest, ACallTheWindowNeverAnswersTimesOut) {
  start();
  const auto started = std::chrono::steady_clock::now();
  // No on_call is set, so the window records the event and stays silent.
  EXPECT_EQ(call("company"), (Reply{std::string(kReplyTimeoutText), true}));
  EXPECT_GE(std::chrono::steady_clock::now() - started, testing::kShortBridgeTimeLimits.reply_wait);
  // The time-out itself must take the slot away, as no reply will.
  EXPECT_EQ(state_.pending.size(), 0u);
  // A reply after the time-out finds nothing and changes nothing.
  assistant_reply(state_, 0, "late", false);
  EXPECT_EQ(state_.pending.size(), 0u);
}

TEST_F(BridgeServerTest, AClosedWindowAnswersAtOnce) {
  start();
  window_.open = false;
  // The text tells this case from a time-out: emit_to answered false, so the server removed the
  // slot without waiting for a reply.
  EXPECT_EQ(call("company"), (Reply{std::string(kWindowClosedText), true}));
  EXPECT_EQ(state_.pending.size(), 0u);
}

TEST_F(BridgeServerTest, StopAnswersWaitingCallsAndClosesEverything) {
  start();
  const auto port = rendezvous().port;
  auto waiting = call_later("company");
  ASSERT_TRUE(window_.event(0));
  run(assistant_stop(state_));
  // The stop closes the listener but not the accepted connection, so the waiting client still gets
  // its answer over it.
  EXPECT_EQ(waiting.get(), (Reply{std::string(kTurnedOffText), true}));
  EXPECT_FALSE(std::filesystem::exists(rendezvous_file()));
  asio::io_context io;
  tcp::socket socket(io);
  asio::error_code refused;
  // A refused connection shows that the port is no longer listened on.
  socket.connect({asio::ip::make_address("127.0.0.1"), port}, refused);
  EXPECT_TRUE(refused);

  // Ids keep growing across a stop.
  start();
  answer_at_once("again");
  EXPECT_EQ(call("company"), (Reply{"again", false}));
  // The window's record also spans both runs, so this second call is event 1, and its id is 1
  // rather than 0 again.
  EXPECT_EQ(window_.event(1)->payload.at("id"), 1);
}

TEST_F(BridgeServerTest, CallsAtTheSameTimeAreAnsweredInAnyOrder) {
  start();
  auto first = call_later("company");
  auto second = call_later("accounts");
  const auto a = window_.event(0);
  const auto b = window_.event(1);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->payload.at("id"), b->payload.at("id"));
  // The two calls may arrive in either order, so nothing is assumed about which id belongs to
  // which. Each reply repeats its call's name, and the later event is answered first; a mix-up
  // would show in the futures below.
  for (const auto& event : {*b, *a}) {
    assistant_reply(state_, event.payload.at("id").get<std::uint64_t>(), event.payload.at("name"), false);
  }
  EXPECT_EQ(first.get(), (Reply{"company", false}));
  EXPECT_EQ(second.get(), (Reply{"accounts", false}));
}

TEST_F(BridgeServerTest, AConnectionThatSendsNothingIsClosedAtItsDeadline) {
  start();
  const auto started = std::chrono::steady_clock::now();
  // The server drops such a connection without an answer, so the read ends with nothing.
  EXPECT_EQ(exchange(""), "");
  const auto waited = std::chrono::steady_clock::now() - started;
  // The lower bound shows that the connection was not dropped early; the upper one leaves 3
  // seconds for a slow machine.
  EXPECT_GE(waited, testing::kShortBridgeTimeLimits.request_read);
  EXPECT_LT(waited, testing::kShortBridgeTimeLimits.request_read + 3s);
}

TEST_F(BridgeServerTest, IdleConnectionsWithoutTheSecretNeverKeepACallOut) {
  start();
  auto waiting = call_later("company");  // shown the secret: its wait does not count
  ASSERT_TRUE(window_.event(0));
  asio::io_context io;
  std::vector<tcp::socket> idle;
  const tcp::endpoint server(asio::ip::make_address("127.0.0.1"), rendezvous().port);
  constexpr std::size_t kOverTheCap = 8;
  // Each connection above the cap pushes out the oldest, so the first 8 are closed here, and the
  // call made below pushes out one more.
  for (std::size_t i = 0; i < kMaxUnprovenConnections + kOverTheCap; ++i) {
    idle.emplace_back(io).connect(server);
    std::this_thread::sleep_for(5ms);  // accepted in this order
  }
  // Gives the server time to accept the last connections and close the dropped ones.
  std::this_thread::sleep_for(200ms);

  const auto started = std::chrono::steady_clock::now();
  // Only later calls are answered this way; the event of the first has already gone out, so it
  // keeps waiting for a reply by hand.
  answer_at_once("through the crowd");
  EXPECT_EQ(call("accounts"), (Reply{"through the crowd", false}));
  // Finishing before the read deadline shows that room came from dropping old connections, not
  // from idle ones running out of time.
  EXPECT_LT(std::chrono::steady_clock::now() - started, testing::kShortBridgeTimeLimits.request_read);

  // The oldest idle connections made room, the others are still open.
  std::array<char, 1> byte{};
  asio::error_code error;
  idle.front().read_some(asio::buffer(byte), error);
  EXPECT_EQ(error, asio::error::eof);
  // A blocking read would sit here until the server's deadline. Without blocking, would_block
  // means the connection is open with nothing to read.
  idle.back().non_blocking(true);
  idle.back().read_some(asio::buffer(byte), error);
  EXPECT_EQ(error, asio::error::would_block);

  // Id 0 is the call made before the crowd; it gave up its unproven place once its secret was
  // accepted, so the idle connections could not push it out.
  assistant_reply(state_, 0, "still answering", false);
  EXPECT_EQ(waiting.get(), (Reply{"still answering", false}));
}

TEST_F(BridgeServerTest, AStartThatCannotWriteTheFileLeavesTheServerStopped) {
  std::filesystem::create_directories(base_);
  // A plain file under the folder's name makes creating the folder fail, at a point where the
  // listener is already open.
  std::ofstream(base_ / "app.vantorix.desktop") << "a file where the folder belongs";
  auto started = run(assistant_start(state_, pool_.get_executor(), window_));
  ASSERT_FALSE(started);
  EXPECT_FALSE(started.error().empty());
  EXPECT_FALSE(server_running());

  std::filesystem::remove(base_ / "app.vantorix.desktop");
  // With the obstacle gone a start works, so the failed one left nothing behind that blocks the
  // next.
  start();
  EXPECT_TRUE(std::filesystem::exists(rendezvous_file()));
}

}  // namespace
}  // namespace vantorix
