#pragma once
// The small subset of HTTP/1.1 that the assistant bridge speaks over loopback: one message each
// way per connection. Reading a head and a body serves both sides (request on the server,
// response on the client); the two response writers serve the server. No operation here sets a
// time limit: the callers do.

#include "http/reply.h"

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace vantorix::http {

inline constexpr std::size_t kHeadInitialCapacity = 1024;
inline constexpr std::size_t kHeadReadSize = 4096;
inline constexpr std::size_t kMaxHeadBuffer = 16384;
inline constexpr std::uint64_t kMaxBody = 8 * 1024 * 1024;
inline constexpr std::size_t kBodyReadSize = 65536;

// A failure of the stream itself, or of the reader's checks ("invalid data" with a message).
struct IoError {
  std::error_code code;
  std::string message;
};

template <typename T>
using IoResult = std::expected<T, IoError>;

IoError invalid_data(std::string message);
IoError stream_error(std::error_code code);

// (name, value) in the order of the head's lines; names are lower-case.
using Headers = std::vector<std::pair<std::string, std::string>>;

struct RequestHead {
  std::string first_line;
  Headers headers;
  // Bytes that arrived after the head's blank line: the start of the body.
  std::string rest;
};

// The header lines of a head (the text after its first line, lines separated by CR LF).
Headers header_lines(std::string_view text);

// The value of the first header with exactly this (lower-case) name.
std::optional<std::string_view> header_value(const Headers& headers, std::string_view name);

asio::awaitable<IoResult<RequestHead>> read_head(asio::ip::tcp::socket& stream);

// Reads the body announced by `content-length` (none means empty), starting from `rest`.
asio::awaitable<IoResult<std::string>> read_body(asio::ip::tcp::socket& stream, const Headers& headers,
                                                 std::string rest);

// Write the whole response, then shut down the sending direction.
asio::awaitable<IoResult<void>> write_json_response(asio::ip::tcp::socket& stream, std::uint16_t status,
                                                    const nlohmann::json& body);
asio::awaitable<IoResult<void>> write_reply_response(asio::ip::tcp::socket& stream, std::uint16_t status,
                                                     const Reply& reply);

}  // namespace vantorix::http
