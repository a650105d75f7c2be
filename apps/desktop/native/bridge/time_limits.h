#pragma once
// How long the two ends of an assistant tool call wait. The shipped values are the defaults; the
// test build (automation on) takes each from its environment variable, in whole seconds, where one
// is set, so that a test can shorten them. A release build never reads them.

#include <chrono>

namespace vantorix {

struct BridgeTimeLimits {
  // The desktop: the page's reply to a call (VANTORIX_BRIDGE_REPLY_WAIT).
  std::chrono::seconds reply_wait{120};
  // The desktop: a local client that is slow or stuck holds a connection at most this long
  // (VANTORIX_BRIDGE_READ_LIMIT).
  std::chrono::seconds request_read{10};
  // The `mcp` side: the whole exchange, longer than the desktop's wait so that it ends first
  // (VANTORIX_BRIDGE_EXCHANGE_LIMIT).
  std::chrono::seconds exchange{150};
};

BridgeTimeLimits bridge_time_limits();

}  // namespace vantorix
