/*
 * Turns the local bridge server on and off and passes the window's replies to the calls waiting
 * for them. A start opens a loopback listener, makes a fresh secret, writes the port and the
 * secret to a private file for clients to read, and only then runs the accept loop. The lock on
 * state.server is held through a whole start and through the server part of a stop, so the two
 * cannot interleave. Replies skip that lock and go to the pending calls by id.
 */
#include "assistant/assistant.h"

#include "assistant/bridge_server.h"
#include "base/data_folder.h"
#include "base/log.h"
#include "base/private_file.h"
#include "base/utf8.h"
#include "bridge/messages.h"

#include <asio/ip/tcp.hpp>
#include <asio/strand.hpp>
#include <openssl/rand.h>

#include <fcntl.h>

#include <cerrno>

#include <array>
#include <system_error>

namespace vantorix {
namespace {

using asio::ip::tcp;

constexpr int kListenBacklog = 128;
constexpr std::size_t kSecretBytes = 32;

// Port 0 lets the system pick a free port, which the caller reads back from the socket. Each step
// runs only while error is clear, so the first failure is the one reported, and the listener
// closes as it goes out of scope.
std::expected<tcp::acceptor, std::string> open_listener(const BridgeServer::Strand& strand) {
  tcp::acceptor listener(strand);
  asio::error_code error;
  const tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), 0);
  listener.open(loopback.protocol(), error);
  // Not handed to programs the desktop starts.
  if (!error && ::fcntl(listener.native_handle(), F_SETFD, FD_CLOEXEC) != 0) {
    error.assign(errno, asio::error::get_system_category());
  }
  // This has to come before bind, which is where the option takes effect.
  if (!error) listener.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) listener.bind(loopback, error);
  if (!error) listener.listen(kListenBacklog, error);
  if (error) return std::unexpected("cannot listen on 127.0.0.1: " + error.message());
  return listener;
}

// Each byte becomes two digits, high half first: 0xA7 gives "a7", so 32 bytes make 64 characters.
// When the generator fails there is no secret at all, and the start fails with it.
std::expected<std::string, std::string> make_secret() {
  std::array<unsigned char, kSecretBytes> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return std::unexpected(std::string("no random bytes for the secret"));
  }
  constexpr char kHex[] = "0123456789abcdef";
  std::string secret;
  for (const unsigned char byte : bytes) {
    secret += kHex[byte >> 4];
    secret += kHex[byte & 0x0F];
  }
  return secret;
}

std::expected<void, std::string> write_rendezvous_file(const Rendezvous& rendezvous) {
  const auto folder = data_folder();
  if (!folder) return std::unexpected(std::string("no data folder"));
  // A folder that already exists is not an error here, so later starts pass this step too.
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) return std::unexpected("cannot create " + to_utf8_lossy(folder->string()) + ": " + error.message());
  return write_private_file(*folder / kRendezvousFileName, rendezvous_text(rendezvous));
}

}  // namespace

asio::awaitable<std::expected<void, std::string>> assistant_start(AssistantState& state,
                                                                  const asio::any_io_executor& executor,
                                                                  shell::EventSink& sink) {
  // Held until the coroutine returns: a second start waits here, then finds the server set and
  // succeeds without a new port or secret.
  auto server = co_await state.server.lock();
  if (*server) co_return std::expected<void, std::string>{};

  auto strand = asio::make_strand(executor);
  auto listener = open_listener(strand);
  if (!listener) co_return std::unexpected(listener.error());
  asio::error_code error;
  const std::uint16_t port = listener->local_endpoint(error).port();
  if (error) co_return std::unexpected("cannot read the port of the listener: " + error.message());
  auto secret = make_secret();
  if (!secret) co_return std::unexpected(secret.error());

  // The listener already listens, so a client that reads the file at once can connect and wait in
  // the backlog. *server is still empty, so a failure here leaves the state stopped and closes the
  // local listener.
  if (auto written = write_rendezvous_file({port, *secret}); !written) {
    log::warn(log::kAssistant, "assistant: writing the rendezvous file: " + written.error());
    co_return std::unexpected(written.error());
  }
  *server =
      BridgeServer::start(std::move(strand), std::move(*listener), port, std::move(*secret), sink, state, executor);
  co_return std::expected<void, std::string>{};
}

asio::awaitable<void> assistant_stop(AssistantState& state) {
  {
    // The file goes under the lock, so no start is writing it meanwhile.
    auto server = co_await state.server.lock();
    // The slot is emptied before the wait, while running keeps the server alive until its listener
    // is closed.
    if (auto running = std::exchange(*server, nullptr)) co_await running->stop();
    remove_rendezvous_file();
  }
  state.pending.clear();
}

void assistant_reply(AssistantState& state, std::uint64_t id, std::string text, bool is_error) {
  state.pending.deliver(id, Reply{std::move(text), is_error});
}

}  // namespace vantorix
