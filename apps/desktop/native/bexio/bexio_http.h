#pragma once
// One GET to bexio over libcurl, with a new client for each request: the blocking transfer runs
// on a thread of its own and the awaiting task resumes on its executor. The token travels only
// in the Authorization header and appears in no error text; redirects are not followed, so it
// never reaches another address.

#include "shell/command.h"

#include <asio/awaitable.hpp>

#include <chrono>
#include <expected>
#include <map>
#include <string>

namespace vantorix {

inline constexpr std::chrono::seconds kBexioTimeout{120};

struct BexioAnswer {
  long status = 0;
  // By lower-case name, the first value when a header came more than once.
  std::map<std::string, std::string> headers;
  Bytes body;
  // False when the status and headers came but the body could not be read whole.
  bool body_read = true;
};

// Fails with the HTTP client's error text when the request could not be sent or no answer came.
asio::awaitable<std::expected<BexioAnswer, std::string>> bexio_http_get(std::string url, std::string token,
                                                                        std::string accept);

}  // namespace vantorix
