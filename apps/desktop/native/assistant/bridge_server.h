#pragma once
// The desktop's bridge server: a loopback HTTP server that takes the `mcp` process's tool calls,
// hands each to the window as the event "assistant-call" and answers with the window's reply.

#include "assistant/assistant_state.h"
#include "shell/event_sink.h"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/strand.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace vantorix {

// At most this many connections may wait at once without having shown the secret.
inline constexpr std::size_t kMaxUnprovenConnections = 32;

inline constexpr std::string_view kWindowClosedText = "Vantorix's window is closed.";
inline constexpr std::string_view kReplyTimeoutText = "Vantorix took too long to answer.";
inline constexpr std::string_view kTurnedOffText = "The assistant was turned off in Vantorix, or the user signed out.";

// The connections of a server run that have not yet sent a request with the right secret, by age.
// Beyond the cap, a new connection closes the oldest one: a local program without the secret can
// hold no more than the cap of sockets open, and never keep out a caller that has the secret,
// whose connection is the newest when it arrives. A connection that passed the checks leaves the
// count, so calls waiting for the window never count against it.
class UnprovenConnections {
 public:
  // Files the connection; answers its place and the oldest connection to close, if the cap is passed.
  std::pair<std::uint64_t, std::shared_ptr<asio::ip::tcp::socket>> enter(
      const std::shared_ptr<asio::ip::tcp::socket>& connection);
  void leave(std::uint64_t place);

 private:
  std::mutex mutex_;
  std::uint64_t next_place_ = 0;
  std::map<std::uint64_t, std::weak_ptr<asio::ip::tcp::socket>> waiting_;
};

class BridgeServer {
 public:
  using Strand = asio::strand<asio::any_io_executor>;

  // Starts the accept loop on a listener that is already listening and bound to the strand; the
  // connections run on the executor.
  static std::shared_ptr<BridgeServer> start(Strand strand, asio::ip::tcp::acceptor listener, std::uint16_t port,
                                             std::string secret, shell::EventSink& sink, AssistantState& state,
                                             const asio::any_io_executor& executor);
  // Ends the accept loop and closes the listener; connections already running go on.
  asio::awaitable<void> stop();

  BridgeServer(Strand strand, asio::ip::tcp::acceptor listener);

 private:
  Strand strand_;
  asio::ip::tcp::acceptor listener_;
};

}  // namespace vantorix
