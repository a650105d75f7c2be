#pragma once
// The bexio connection: all of it behind one asynchronous lock, held for a whole request, so that
// at most one bexio request runs at a time. Nothing of it is written to disk.

#include "base/async_mutex.h"

#include <chrono>
#include <optional>
#include <string>

namespace vantorix {

struct BexioConnection {
  std::optional<std::string> token;
  std::optional<std::chrono::steady_clock::time_point> last_request_at;
  std::optional<std::chrono::steady_clock::time_point> rate_limited_at;
};

struct BexioState {
  AsyncLocked<BexioConnection> connection;
};

}  // namespace vantorix
