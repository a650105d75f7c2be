#pragma once
// Test support: a connected pair of loopback TCP sockets and running a coroutine to its end.

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/use_future.hpp>
#include <asio/write.hpp>

#include <string>
#include <string_view>
#include <utility>

namespace vantorix::testing {

// Runs the coroutine on the context until it ends and answers its result.
template <typename T>
T run_to_end(asio::io_context& io, asio::awaitable<T> task) {
  auto future = asio::co_spawn(io, std::move(task), asio::use_future);
  io.restart();
  io.run();
  return future.get();
}

struct SocketPair {
  explicit SocketPair(asio::io_context& io) : near(io), far(io) {
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    far.connect(acceptor.local_endpoint());
    acceptor.accept(near);
  }
  // Writes bytes from the far end, then optionally closes its sending direction.
  void send(std::string_view bytes, bool then_close = true) {
    asio::write(far, asio::buffer(bytes));
    if (then_close) far.shutdown(asio::ip::tcp::socket::shutdown_send);
  }
  // Everything the near end wrote until it shut down.
  std::string received() {
    std::string all;
    asio::error_code ignored;
    asio::read(far, asio::dynamic_buffer(all), ignored);
    return all;
  }

  asio::ip::tcp::socket near;
  asio::ip::tcp::socket far;
};

}  // namespace vantorix::testing
