#pragma once
// The assistant bridge's state: the calls waiting for the window's reply, the id counter and the
// running bridge server.

#include "app/async_mutex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace vantorix {

struct Reply {
  std::string text;
  bool is_error = false;
};

// Delivers the reply of one call; called at most once.
using ReplySlot = std::function<void(Reply)>;

// The handle of a running bridge server; stop() ends its accept loop.
struct BridgeServerHandle {
  std::function<void()> stop;
};

struct AssistantState {
  std::mutex pending_lock;
  std::unordered_map<std::uint64_t, ReplySlot> pending;
  std::atomic<std::uint64_t> next_id{0};
  AsyncLocked<std::optional<BridgeServerHandle>> server;
};

}  // namespace vantorix
