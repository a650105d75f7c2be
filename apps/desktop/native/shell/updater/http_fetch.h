#pragma once
// HTTP GET for the updater over libcurl: the blocking transfer runs on a pool of its own and the
// awaiting task resumes on its executor. Releases travel over https only (plain http just to this
// computer's loopback address, as the local stand-ins are): the signature covers the download, not
// the manifest's version, so a plain-http manifest could pass an older signed release off as new.

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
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

// Whether an address may carry a manifest or a release: https, or http to 127.0.0.1.
bool transfer_allowed(std::string_view url);

// Fails with the address and curl's description when no answer came, or at once for an address
// that is not allowed; any status is an answer. Redirects are followed to https only.
asio::awaitable<std::expected<Fetched, std::string>> http_get(std::string url, FetchLimits limits);

}  // namespace vantorix::shell
