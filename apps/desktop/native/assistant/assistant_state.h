#pragma once
// The assistant bridge's state: the calls waiting for the window's reply, the id counter and the
// running bridge server.

#include "assistant/pending_calls.h"
#include "base/async_mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vantorix {

class BridgeServer;

struct AssistantState {
  PendingCalls pending;
  // Never reset: ids keep growing across stop and start.
  std::atomic<std::uint64_t> next_id{0};
  // Present while the server runs.
  AsyncLocked<std::shared_ptr<BridgeServer>> server;
};

}  // namespace vantorix
