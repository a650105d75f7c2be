#pragma once
// The short bridge limits that the unit tests wait out, set as the test build reads them.

#include "bridge/time_limits.h"

#include <cstdlib>
#include <string>

namespace vantorix::testing {

inline constexpr BridgeTimeLimits kShortBridgeTimeLimits{.reply_wait = std::chrono::seconds(2),
                                                         .request_read = std::chrono::seconds(1),
                                                         .exchange = std::chrono::seconds(4)};

// Before any server or call starts: the bridge reads the environment when it starts one.
inline void shorten_bridge_time_limits() {
  const auto set = [](const char* name, std::chrono::seconds limit) {
    ::setenv(name, std::to_string(limit.count()).c_str(), 1);
  };
  set("VANTORIX_BRIDGE_REPLY_WAIT", kShortBridgeTimeLimits.reply_wait);
  set("VANTORIX_BRIDGE_READ_LIMIT", kShortBridgeTimeLimits.request_read);
  set("VANTORIX_BRIDGE_EXCHANGE_LIMIT", kShortBridgeTimeLimits.exchange);
}

}  // namespace vantorix::testing
