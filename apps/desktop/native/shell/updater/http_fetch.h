#pragma once
// HTTP GET for the updater over libcurl: the blocking transfer runs on a pool of its own and the
// awaiting task resumes on its executor. Only http and https are followed, redirects included.

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace vantorix::shell {

struct FetchLimits {
  std::chrono::milliseconds connect;
  std::chrono::milliseconds whole_request;
};

struct Fetched {
  long status = 0;
  std::vector<std::uint8_t> body;
};

// Fails with curl's description when no answer came; any status is an answer.
asio::awaitable<std::expected<Fetched, std::string>> http_get(std::string url, FetchLimits limits);

}  // namespace vantorix::shell
