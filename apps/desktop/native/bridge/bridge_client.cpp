/*
 * Forwards one tool call to a server on this machine as a single HTTP POST over a fresh loopback
 * connection. The port and the secret come from a small file that is read anew for each call, so a
 * changed file takes effect with the next one. The helpers hand errors up as empty optionals or
 * unexpected values; exchange and forward_tool_call turn them into the fixed reply texts.
 * Connecting and exchanging each have a time limit of their own.
 */
#include "bridge/bridge_client.h"

#include "bridge/messages.h"
#include "bridge/time_limits.h"
#include "http/deadline.h"
#include "http/message.h"
#include "http/text.h"

#include <asio/redirect_error.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

namespace vantorix {
namespace {

using asio::ip::tcp;

Reply failure(std::string_view text) { return Reply{std::string(text), true}; }

// The desktop writes a few dozen bytes; anything much larger is not its file.
constexpr std::size_t kMaxRendezvousBytes = 4096;

// Closes the descriptor on each return path of its user; a negative one means the open failed and
// there is nothing to close.
struct ClosingFd {
  int fd;
  ~ClosingFd() {
    if (fd >= 0) ::close(fd);
  }
};

// Only the desktop's own file is believed: a regular file (not a link, a FIFO or a device, which
// could hang or grow the read), small, and writable by nobody but its owner.
std::optional<Rendezvous> read_rendezvous_file(const std::filesystem::path& path) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOFOLLOW makes it
  // fail on a link. The checks below ask the open descriptor, not the path, so they concern the
  // very file that is read.
  const ClosingFd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
  struct stat status {};
  if (file.fd < 0 || ::fstat(file.fd, &status) != 0) return std::nullopt;
  if (!S_ISREG(status.st_mode) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return std::nullopt;
  if (static_cast<std::uintmax_t>(status.st_size) > kMaxRendezvousBytes) return std::nullopt;
  // The one byte beyond the limit tells a file of exactly 4096 bytes, which is accepted, from a
  // longer one, which fills all 4097.
  std::string content(kMaxRendezvousBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < content.size()) {
    const ssize_t got = ::read(file.fd, content.data() + filled, content.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  // A file that grew past the limit while it was read is refused as well.
  if (filled > kMaxRendezvousBytes) return std::nullopt;
  // Cuts off the unused NUL bytes, which would otherwise follow the text into the parser.
  content.resize(filled);
  return parse_rendezvous(content);
}

asio::awaitable<http::IoResult<void>> connect(tcp::socket& socket, std::uint16_t port) {
  asio::error_code error;
  co_await socket.async_connect({asio::ip::make_address_v4("127.0.0.1"), port},
                                asio::redirect_error(asio::use_awaitable, error));
  if (error) co_return std::unexpected(http::stream_error(error));
  co_return http::IoResult<void>{};
}

// The body length must be the byte count of the body sent right after this head.
std::string request_head(const Rendezvous& rendezvous, std::size_t body_length) {
  return "POST /call HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(rendezvous.port) + "\r\nAuthorization: Bearer " +
         rendezvous.secret + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body_length) +
         "\r\nConnection: close\r\n\r\n";
}

// The status code: the second piece of the status line split at every single blank.
http::IoResult<std::uint16_t> status_of(std::string_view status_line) {
  // "HTTP/1.1 200 OK" gives "200", and so does "HTTP/1.1 200", where the piece runs to the end.
  // Two blanks in a row give an empty piece, which is refused, as is 70000, being above 65535.
  const auto first_blank = status_line.find(' ');
  if (first_blank != std::string_view::npos) {
    std::string_view piece = status_line.substr(first_blank + 1);
    piece = piece.substr(0, piece.find(' '));
    if (const auto status = parse_unsigned_decimal(piece, UINT16_MAX)) return static_cast<std::uint16_t>(*status);
  }
  return std::unexpected(http::invalid_data("status line"));
}

// Writes the request and reads the whole response; answers the status and the body.
asio::awaitable<http::IoResult<std::pair<std::uint16_t, std::string>>> post(tcp::socket& socket,
                                                                            const std::string& head,
                                                                            const std::string& body) {
  asio::error_code error;
  co_await asio::async_write(socket, asio::buffer(head), asio::redirect_error(asio::use_awaitable, error));
  // The body is sent only if the head went out; the check below covers both writes.
  if (!error) co_await asio::async_write(socket, asio::buffer(body), asio::redirect_error(asio::use_awaitable, error));
  if (error) co_return std::unexpected(http::stream_error(error));
  auto response = co_await http::read_head(socket);
  if (!response) co_return std::unexpected(response.error());
  const auto status = status_of(response->first_line);
  if (!status) co_return std::unexpected(status.error());
  auto response_body = co_await http::read_body(socket, response->headers, std::move(response->rest));
  if (!response_body) co_return std::unexpected(response_body.error());
  co_return std::pair{*status, std::move(*response_body)};
}

// Owns head and body, since post only refers to them while it is suspended. A status other than
// 200 counts as unreachable even if its body would parse; only a 200 with a body that parse_reply
// refuses is unreadable.
asio::awaitable<Reply> exchange(tcp::socket& socket, std::string head, std::string body) {
  const auto response = co_await post(socket, head, body);
  if (!response || response->first != 200) co_return failure(kUnreachableText);
  if (auto reply = parse_reply(response->second)) co_return std::move(*reply);
  co_return failure(kUnreadableText);
}

}  // namespace

asio::awaitable<Reply> forward_tool_call(std::filesystem::path rendezvous_file, std::string name,
                                         nlohmann::json arguments) {
  const auto rendezvous = read_rendezvous_file(rendezvous_file);
  if (!rendezvous) co_return failure(kUnreachableText);

  tcp::socket socket(co_await asio::this_coro::executor);
  const auto connected = co_await within(kBridgeConnectLimit, connect(socket, rendezvous->port));
  // Two layers: the outer one is empty when the time ran out, the inner one holds an error when
  // the connection failed.
  if (!connected || !*connected) co_return failure(kUnreachableText);

  // The body comes first because the head states its size, and it is moved away only after that.
  std::string body = call_body(name, arguments);
  std::string head = request_head(*rendezvous, body.size());
  auto reply = co_await within(bridge_time_limits().exchange, exchange(socket, std::move(head), std::move(body)));
  if (!reply) co_return failure(kTookTooLongText);
  co_return std::move(*reply);
}

}  // namespace vantorix
