// Fuzz target: one request from hostile bytes through the loopback reader, as the bridge server
// reads it (head, then body, then the call in the body). Any crash, leak or broken invariant is a
// finding; every malformed input must end as an error value.

#include "bridge/fuzz_checks.h"
#include "bridge/messages.h"
#include "http/loopback_test_support.h"
#include "http/message.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace vantorix;

asio::awaitable<void> read_request(asio::ip::tcp::socket& stream) {
  auto head = co_await http::read_head(stream);
  if (!head) co_return;
  if (head->first_line.find("\r\n") != std::string::npos) std::abort();
  for (const auto& [name, value] : head->headers) {
    for (const char c : name) {
      if (c >= 'A' && c <= 'Z') std::abort();
    }
    if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) std::abort();
  }
  auto body = co_await http::read_body(stream, head->headers, head->rest);
  if (!body) co_return;
  if (body->size() > http::kMaxBody) std::abort();
  fuzzing::check_strict_read(*body);
  (void)parse_call(*body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static asio::io_context io;
  testing::SocketPair pair(io);
  pair.send(std::string(reinterpret_cast<const char*>(data), size));
  testing::run_to_end(io, read_request(pair.near));
  return 0;
}
