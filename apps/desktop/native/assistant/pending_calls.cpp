/*
 * Pairs each call id with a channel that holds one reply. `insert` keeps the sending half in the
 * map and hands out the waiting half; `deliver` takes the sending half out and sends through it,
 * while dropping that half unsent closes the channel. The mutex guards the map alone, so `receive`
 * suspends without holding it.
 */
#include "assistant/pending_calls.h"

#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include <utility>

namespace vantorix {

asio::awaitable<std::optional<Reply>> PendingCalls::Waiter::receive() {
  asio::error_code error;
  Reply reply = co_await channel_->async_receive(asio::redirect_error(asio::use_awaitable, error));
  if (error) co_return std::nullopt;
  co_return reply;
}

PendingCalls::Sender& PendingCalls::Sender::operator=(Sender&& other) noexcept {
  // A waiter shares ownership of its channel, so dropping the old pointer alone would leave that
  // waiter suspended; `insert` reaches this when the id is already filed.
  if (this != &other) {
    close();
    channel_ = std::move(other.channel_);
  }
  return *this;
}

void PendingCalls::Sender::close() {
  if (channel_) std::exchange(channel_, nullptr)->close();
}

void PendingCalls::Sender::send(Reply reply) {
  // The buffer holds one reply, so this never waits; a waiter that is gone leaves it unread.
  std::exchange(channel_, nullptr)->try_send(asio::error_code{}, std::move(reply));
}

PendingCalls::Waiter PendingCalls::insert(std::uint64_t id, const asio::any_io_executor& executor) {
  auto channel = std::make_shared<Channel>(executor, 1);
  std::lock_guard guard(lock_);
  slots_.insert_or_assign(id, Sender(channel));
  return Waiter(std::move(channel));
}

void PendingCalls::deliver(std::uint64_t id, Reply reply) {
  std::lock_guard guard(lock_);
  auto found = slots_.find(id);
  if (found == slots_.end()) return;
  // The move leaves a null channel in the slot, so erasing it closes nothing before the reply is
  // sent.
  Sender sender = std::move(found->second);
  slots_.erase(found);
  sender.send(std::move(reply));
}

void PendingCalls::remove(std::uint64_t id) {
  std::lock_guard guard(lock_);
  slots_.erase(id);
}

void PendingCalls::clear() {
  std::lock_guard guard(lock_);
  slots_.clear();
}

std::size_t PendingCalls::size() {
  std::lock_guard guard(lock_);
  return slots_.size();
}

}  // namespace vantorix
