#pragma once
// The calls waiting for the window's reply: one one-shot slot per call id. Removing a slot
// without a reply closes it, which the waiting connection reads as "turned off".

#include "http/reply.h"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/experimental/concurrent_channel.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace vantorix {

class PendingCalls {
 public:
  using Channel = asio::experimental::concurrent_channel<void(asio::error_code, Reply)>;

  // The waiting side of one slot.
  class Waiter {
   public:
    explicit Waiter(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
    // The reply, or none when the slot was closed without one.
    asio::awaitable<std::optional<Reply>> receive();

   private:
    std::shared_ptr<Channel> channel_;
  };

  // Files a new slot under the id (a slot already there is closed) and answers its waiting side.
  Waiter insert(std::uint64_t id, const asio::any_io_executor& executor);
  // Removes the slot and delivers the reply through it; an id without a slot is ignored.
  void deliver(std::uint64_t id, Reply reply);
  // Removes the slot, closing it.
  void remove(std::uint64_t id);
  // Removes every slot, closing each.
  void clear();
  std::size_t size();

 private:
  // The sending side of one slot: closes it when dropped without having sent.
  class Sender {
   public:
    explicit Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept;
    ~Sender() { close(); }
    void send(Reply reply);

   private:
    void close();

   private:
    std::shared_ptr<Channel> channel_;
  };

  std::mutex lock_;
  std::unordered_map<std::uint64_t, Sender> slots_;
};

}  // namespace vantorix
