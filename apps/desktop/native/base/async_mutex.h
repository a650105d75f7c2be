#pragma once
// An asynchronous lock for coroutines on the runtime: waiting for it suspends the task instead of
// blocking a runtime thread. Waiters are served first come, first served.

#include <asio/async_result.hpp>
#include <asio/associated_executor.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace vantorix {

class AsyncMutex {
 public:
  class Guard {
   public:
    Guard() = default;
    explicit Guard(AsyncMutex* owner) : owner_(owner) {}
    Guard(Guard&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Guard& operator=(Guard&& other) noexcept {
      if (this != &other) {
        release();
        owner_ = std::exchange(other.owner_, nullptr);
      }
      return *this;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { release(); }

    void release() {
      if (owner_ != nullptr) std::exchange(owner_, nullptr)->unlock();
    }

   private:
    AsyncMutex* owner_ = nullptr;
  };

  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  // Suspends until the lock is ours; the guard releases it.
  asio::awaitable<Guard> lock() {
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
        [this](auto handler) { enqueue(std::move(handler)); }, asio::use_awaitable);
    co_return Guard(this);
  }

 private:
  struct Waiter {
    virtual ~Waiter() = default;
    virtual void resume() = 0;
  };

  template <typename Handler>
  struct WaiterFor final : Waiter {
    explicit WaiterFor(Handler h) : handler(std::move(h)) {}
    void resume() override {
      auto executor = asio::get_associated_executor(handler);
      asio::post(executor, std::move(handler));
    }
    Handler handler;
  };

  template <typename Handler>
  void enqueue(Handler handler) {
    std::unique_lock guard(mutex_);
    if (!locked_) {
      locked_ = true;
      guard.unlock();
      WaiterFor<Handler>(std::move(handler)).resume();
      return;
    }
    waiters_.push_back(std::make_unique<WaiterFor<Handler>>(std::move(handler)));
  }

  void unlock() {
    std::unique_lock guard(mutex_);
    if (waiters_.empty()) {
      locked_ = false;
      return;
    }
    // The lock passes straight to the next waiter; it stays taken.
    auto next = std::move(waiters_.front());
    waiters_.pop_front();
    guard.unlock();
    next->resume();
  }

  std::mutex mutex_;
  bool locked_ = false;
  std::deque<std::unique_ptr<Waiter>> waiters_;
};

// A value behind an AsyncMutex: the value is reached only while the lock is held.
template <typename T>
class AsyncLocked {
 public:
  class Access {
   public:
    Access(AsyncMutex::Guard guard, T& value) : guard_(std::move(guard)), value_(&value) {}
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }
    void release() { guard_.release(); }

   private:
    AsyncMutex::Guard guard_;
    T* value_;
  };

  AsyncLocked() = default;
  explicit AsyncLocked(T initial) : value_(std::move(initial)) {}

  asio::awaitable<Access> lock() {
    auto guard = co_await mutex_.lock();
    co_return Access(std::move(guard), value_);
  }

 private:
  AsyncMutex mutex_;
  T value_{};
};

}  // namespace vantorix
