#include "assistant/bridge_server.h"

#include "bridge/messages.h"
#include "bridge/time_limits.h"
#include "http/deadline.h"
#include "http/message.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/redirect_error.hpp>
#include <asio/strand.hpp>
#include <asio/use_awaitable.hpp>
#include <openssl/crypto.h>

#include <fcntl.h>

#include <asio/post.hpp>

#include <atomic>
#include <optional>
#include <variant>

namespace vantorix {
namespace {

using asio::ip::tcp;
using json = nlohmann::json;

struct Refusal {
  std::uint16_t status;
  std::string_view error;
};

constexpr Refusal kBadRequest{400, "bad request"};
constexpr Refusal kBadCall{400, "bad call"};
constexpr Refusal kWrongRoute{404, "refused"};
constexpr Refusal kForbidden{403, "refused"};
constexpr Refusal kUnauthorized{401, "refused"};

// What every connection of one server run shares.
struct ServerRun {
  std::uint16_t port = 0;
  std::string secret;
  shell::EventSink& sink;
  AssistantState& state;
  asio::any_io_executor executor;
  UnprovenConnections unproven;
  BridgeTimeLimits limits = bridge_time_limits();
};

struct Request {
  std::string method;
  std::string path;
  http::Headers headers;
  std::string body;
};

// A connection's place among the unproven ones, given back when it has shown the secret or ends.
class UnprovenPlace {
 public:
  UnprovenPlace(UnprovenConnections& connections, std::uint64_t place) : connections_(connections), place_(place) {}
  ~UnprovenPlace() { give_back(); }
  UnprovenPlace(const UnprovenPlace&) = delete;
  UnprovenPlace& operator=(const UnprovenPlace&) = delete;

  void give_back() {
    if (place_) connections_.leave(*std::exchange(place_, std::nullopt));
  }

 private:
  UnprovenConnections& connections_;
  std::optional<std::uint64_t> place_;
};

asio::awaitable<http::IoResult<Request>> read_request(tcp::socket& socket) {
  auto head = co_await http::read_head(socket);
  if (!head) co_return std::unexpected(head.error());
  // method SP path [SP ...]; the protocol word is not looked at.
  const std::string_view line = head->first_line;
  const auto first_blank = line.find(' ');
  if (first_blank == std::string_view::npos) co_return std::unexpected(http::invalid_data("request line"));
  const std::string_view after_method = line.substr(first_blank + 1);
  Request request{std::string(line.substr(0, first_blank)),
                  std::string(after_method.substr(0, after_method.find(' '))),
                  std::move(head->headers),
                  {}};
  auto body = co_await http::read_body(socket, request.headers, std::move(head->rest));
  if (!body) co_return std::unexpected(body.error());
  request.body = std::move(*body);
  co_return request;
}

bool is_authorized(const http::Headers& headers, std::string_view secret) {
  const auto given = http::header_value(headers, "authorization");
  const std::string expected = "Bearer " + std::string(secret);
  if (!given || given->size() != expected.size()) return false;
  return CRYPTO_memcmp(given->data(), expected.data(), expected.size()) == 0;
}

// The call of an acceptable request, or the refusal to answer.
std::variant<Call, Refusal> check_request(const Request& request, const ServerRun& run) {
  if (request.method != "POST" || request.path != "/call") return kWrongRoute;
  if (http::header_value(request.headers, "origin")) return kForbidden;
  if (http::header_value(request.headers, "host") != "127.0.0.1:" + std::to_string(run.port)) return kForbidden;
  if (!is_authorized(request.headers, run.secret)) return kUnauthorized;
  auto call = parse_call(request.body);
  if (!call) return kBadCall;
  return std::move(*call);
}

// A failure to write is ignored: the connection is dropped either way.
asio::awaitable<void> refuse(tcp::socket& socket, Refusal refusal) {
  const json body = {{"error", refusal.error}};
  co_await http::write_json_response(socket, refusal.status, body);
}

Reply failure(std::string_view text) { return Reply{std::string(text), true}; }

// Hands the call to the window and waits for its reply.
asio::awaitable<Reply> relay_to_window(Call call, const ServerRun& run) {
  const std::uint64_t id = run.state.next_id.fetch_add(1);
  // Filed before the event goes out, so that an immediate reply finds its slot.
  auto waiter = run.state.pending.insert(id, run.executor);
  const json payload = {{"arguments", std::move(call.arguments)}, {"id", id}, {"name", std::move(call.name)}};
  if (!run.sink.emit_to("main", "assistant-call", payload)) {
    run.state.pending.remove(id);
    co_return failure(kWindowClosedText);
  }
  auto received = co_await within(run.limits.reply_wait, waiter.receive());
  if (!received) {
    run.state.pending.remove(id);
    co_return failure(kReplyTimeoutText);
  }
  if (!*received) co_return failure(kTurnedOffText);
  co_return std::move(**received);
}

asio::awaitable<void> handle_assistant_connection(std::shared_ptr<tcp::socket> connection, std::uint64_t place,
                                                  std::shared_ptr<ServerRun> run) {
  UnprovenPlace unproven(run->unproven, place);
  tcp::socket& socket = *connection;
  auto request = co_await within(run->limits.request_read, read_request(socket));
  // A client that has not sent its whole request by the deadline is dropped without an answer.
  if (!request) co_return;
  if (!*request) {
    co_await refuse(socket, kBadRequest);
    co_return;
  }
  auto checked = check_request(**request, *run);
  if (const auto* refusal = std::get_if<Refusal>(&checked)) {
    co_await refuse(socket, *refusal);
    co_return;
  }
  // From here the caller has shown the secret: its wait for the window no longer counts.
  unproven.give_back();
  const Reply reply = co_await relay_to_window(std::get<Call>(std::move(checked)), *run);
  co_await http::write_reply_response(socket, 200, reply);
}

// Sockets of the server are not handed to programs the desktop starts (such as a restart after an
// update).
void close_on_exec(tcp::socket& socket) { ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC); }

asio::awaitable<void> accept_assistant_connections(tcp::acceptor& listener, std::shared_ptr<ServerRun> run) {
  while (listener.is_open()) {
    asio::error_code error;
    // Each connection runs on a strand of its own, so that its time limits and its operations
    // never run at the same time on two threads.
    tcp::socket socket = co_await listener.async_accept(asio::make_strand(run->executor),
                                                        asio::redirect_error(asio::use_awaitable, error));
    if (error) continue;
    close_on_exec(socket);
    auto connection = std::make_shared<tcp::socket>(std::move(socket));
    auto [place, dropped] = run->unproven.enter(connection);
    if (dropped) {
      // Closed on its own strand, where its read is waiting; the read then ends and so does its task.
      auto executor = dropped->get_executor();
      asio::post(executor, [socket = std::move(dropped)] {
        asio::error_code ignored;
        socket->close(ignored);
      });
    }
    auto connection_executor = connection->get_executor();
    asio::co_spawn(connection_executor, handle_assistant_connection(std::move(connection), place, run), asio::detached);
  }
}

}  // namespace

std::pair<std::uint64_t, std::shared_ptr<tcp::socket>> UnprovenConnections::enter(
    const std::shared_ptr<tcp::socket>& connection) {
  std::lock_guard guard(mutex_);
  const std::uint64_t place = next_place_++;
  waiting_.emplace(place, connection);
  std::shared_ptr<tcp::socket> dropped;
  while (waiting_.size() > kMaxUnprovenConnections && !dropped) {
    dropped = waiting_.begin()->second.lock();
    waiting_.erase(waiting_.begin());
  }
  return {place, std::move(dropped)};
}

void UnprovenConnections::leave(std::uint64_t place) {
  std::lock_guard guard(mutex_);
  waiting_.erase(place);
}

BridgeServer::BridgeServer(Strand strand, tcp::acceptor listener)
    : strand_(std::move(strand)), listener_(std::move(listener)) {}

std::shared_ptr<BridgeServer> BridgeServer::start(Strand strand, tcp::acceptor listener, std::uint16_t port,
                                                  std::string secret, shell::EventSink& sink, AssistantState& state,
                                                  const asio::any_io_executor& executor) {
  auto run = std::make_shared<ServerRun>(port, std::move(secret), sink, state, executor);
  auto server = std::make_shared<BridgeServer>(strand, std::move(listener));
  // The loop keeps the server (and so its listener) alive until it ends.
  asio::co_spawn(strand, accept_assistant_connections(server->listener_, std::move(run)),
                 [keep_alive = server](std::exception_ptr) {});
  return server;
}

asio::awaitable<void> BridgeServer::stop() {
  // On the strand, where the accept loop uses the listener.
  co_await asio::co_spawn(
      strand_,
      [this]() -> asio::awaitable<void> {
        asio::error_code ignored;
        listener_.close(ignored);
        co_return;
      },
      asio::use_awaitable);
}

}  // namespace vantorix
