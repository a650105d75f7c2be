/*
 * Reads HTTP/1.1 requests from a socket and writes JSON responses to it, as coroutines that answer
 * errors as values. A request takes two calls in order: read_head reads up to the blank line and
 * may take in the start of the body as well, which it hands over as rest; read_body needs that
 * rest and the parsed headers to complete the body. Both response writers go through
 * write_response, which ends the sending direction, so one connection carries one response.
 */
#include "http/message.h"

#include "base/json_text.h"
#include "base/utf8.h"
#include "http/text.h"

#include <asio/error.hpp>
#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <array>

namespace vantorix {

std::string reply_body(const Reply& reply) {
  // The ordered type keeps the members in the order they are set, "text" before "isError".
  nlohmann::ordered_json body;
  body["text"] = reply.text;
  body["isError"] = reply.is_error;
  return json_text(body);
}

}  // namespace vantorix

namespace vantorix::http {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

std::string_view trim(std::string_view text) {
  constexpr std::string_view kWhitespace = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kWhitespace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kWhitespace);
  return text.substr(first, last - first + 1);
}

// Changes A to Z alone, whatever the locale, and leaves the bytes of UTF-8 letters as they are.
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view reason_phrase(std::uint16_t status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    default: return "Error";
  }
}

// Appends at most `limit` bytes read from the stream; answers how many arrived (0 at its end).
asio::awaitable<IoResult<std::size_t>> read_some_into(asio::ip::tcp::socket& stream, std::string& buffer,
                                                      std::size_t limit) {
  const std::size_t held = buffer.size();
  // The buffer grows first so that the socket can write straight into it, and is cut back to what
  // arrived before any error is looked at; otherwise filler bytes would stay behind as data.
  buffer.resize(held + limit);
  asio::error_code error;
  const std::size_t got = co_await stream.async_read_some(asio::buffer(buffer.data() + held, limit),
                                                          asio::redirect_error(asio::use_awaitable, error));
  buffer.resize(held + got);
  // The end of the stream is an answer of 0 and not an error, so the limit must be above 0 for the
  // two callers to read 0 as the end.
  if (error == asio::error::eof) co_return 0;
  if (error) co_return std::unexpected(stream_error(error));
  co_return got;
}

asio::awaitable<IoResult<void>> write_response(asio::ip::tcp::socket& stream, std::uint16_t status,
                                               const std::string& body) {
  // The length counts the bytes of the body, as Content-Length requires, not its characters.
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason_phrase(status)) +
                     "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n";
  asio::error_code error;
  co_await asio::async_write(stream, asio::buffer(head), asio::redirect_error(asio::use_awaitable, error));
  if (!error) {
    co_await asio::async_write(stream, asio::buffer(body), asio::redirect_error(asio::use_awaitable, error));
  }
  if (error) co_return std::unexpected(stream_error(error));
  stream.shutdown(asio::ip::tcp::socket::shutdown_send, error);
  // not_connected means that the connection is already gone after both writes went through, so the
  // response still counts as sent.
  if (error && error != asio::error::not_connected) co_return std::unexpected(stream_error(error));
  co_return IoResult<void>{};
}

}  // namespace

// Gives malformed input one fixed code, while stream_error passes on the code of the socket.
IoError invalid_data(std::string message) {
  return IoError{std::make_error_code(std::errc::invalid_argument), std::move(message)};
}

IoError stream_error(std::error_code code) { return IoError{code, code.message()}; }

Headers header_lines(std::string_view text) {
  Headers headers;
  while (!text.empty()) {
    const auto end = text.find("\r\n");
    const std::string_view line = text.substr(0, end);
    // A last line without a line break ends the loop through the empty view.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 2);
    const auto colon = line.find(':');
    // A line without a colon is skipped and does not fail the request. Otherwise the first colon
    // splits, so "Host: localhost:80" gives "host" and "localhost:80".
    if (colon == std::string_view::npos) continue;
    headers.emplace_back(ascii_lower(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  }
  return headers;
}

// Stored names are lower case, so the name must be given in lower case. Of repeated headers the
// first one counts. The view points into the headers, which must outlive it.
std::optional<std::string_view> header_value(const Headers& headers, std::string_view name) {
  const auto found =
      std::find_if(headers.begin(), headers.end(), [name](const auto& header) { return header.first == name; });
  if (found == headers.end()) return std::nullopt;
  return std::string_view(found->second);
}

asio::awaitable<IoResult<RequestHead>> read_head(asio::ip::tcp::socket& stream) {
  std::string buffer;
  buffer.reserve(kHeadInitialCapacity);
  std::size_t end = std::string::npos;
  while (true) {
    auto got = co_await read_some_into(stream, buffer, kHeadReadSize);
    if (!got) co_return std::unexpected(got.error());
    if (*got == 0) co_return std::unexpected(invalid_data("closed before the head's end"));
    // Searches the whole buffer again after each read, because the four bytes of the end may be
    // split between two reads.
    end = buffer.find(kHeadEnd);
    if (end != std::string::npos) break;
    // Checked after the search, so a head whose end came with the last read is taken even if the
    // buffer has passed the limit by then.
    if (buffer.size() > kMaxHeadBuffer) co_return std::unexpected(invalid_data("head too long"));
  }
  const std::string_view head(buffer.data(), end);
  if (!is_valid_utf8(head)) co_return std::unexpected(invalid_data("head not UTF-8"));
  const auto first_end = head.find("\r\n");
  RequestHead result;
  result.first_line = std::string(head.substr(0, first_end));
  // A head of a single line has no line break before its end; the headers then stay empty.
  if (first_end != std::string_view::npos) result.headers = header_lines(head.substr(first_end + 2));
  // These bytes have already left the socket, so dropping them would lose the start of the body.
  result.rest = buffer.substr(end + kHeadEnd.size());
  co_return result;
}

asio::awaitable<IoResult<std::string>> read_body(asio::ip::tcp::socket& stream, const Headers& headers,
                                                 std::string rest) {
  // Without a content-length header the length stays 0 and the body is empty, whatever rest holds.
  std::uint64_t length = 0;
  if (const auto announced = header_value(headers, "content-length")) {
    // Parsed up to the largest 64-bit value, so that a number merely above kMaxBody is reported as
    // a body too long and not as a bad header.
    const auto parsed = parse_unsigned_decimal(*announced, UINT64_MAX);
    if (!parsed) co_return std::unexpected(invalid_data("content-length"));
    length = *parsed;
  }
  // Tested before any reading, so an announced size past the limit costs no memory.
  if (length > kMaxBody) co_return std::unexpected(invalid_data("body too long"));
  std::string body = std::move(rest);
  while (body.size() < length) {
    // Asks for no more than is missing, so the reads do not run past the body.
    const std::size_t want = std::min<std::uint64_t>(length - body.size(), kBodyReadSize);
    auto got = co_await read_some_into(stream, body, want);
    if (!got) co_return std::unexpected(got.error());
    if (*got == 0) co_return std::unexpected(invalid_data("closed before the body's end"));
  }
  // Cuts what came with the head beyond the body: with a length of 5 and a rest of 8 bytes the
  // loop does not run and 5 bytes remain.
  body.resize(length);
  co_return body;
}

asio::awaitable<IoResult<void>> write_json_response(asio::ip::tcp::socket& stream, std::uint16_t status,
                                                    const nlohmann::json& body) {
  // write_response takes the text by reference, so it is awaited in the same expression that makes
  // the text.
  co_return co_await write_response(stream, status, json_text(body));
}

asio::awaitable<IoResult<void>> write_reply_response(asio::ip::tcp::socket& stream, std::uint16_t status,
                                                     const Reply& reply) {
  co_return co_await write_response(stream, status, reply_body(reply));
}

}  // namespace vantorix::http
