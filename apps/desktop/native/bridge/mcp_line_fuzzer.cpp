// Fuzz target: the `mcp` line loop fed hostile input in reads of varying size. Every line it
// writes must be one compact JSON-RPC answer that reads back as itself; every input line the
// strict reader accepts must have been one value only.

#include "base/json_reader.h"
#include "base/json_text.h"
#include "bridge/fuzz_checks.h"
#include "bridge/mcp_server.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace vantorix;

void check_answer(std::string_view line) {
  if (!line.ends_with('\n')) std::abort();
  line.remove_suffix(1);
  const auto answer = read_json_document(line);
  if (!answer || !answer->value.is_object() || answer->value.value("jsonrpc", "") != "2.0") std::abort();
  if (!answer->value.contains("id") || answer->value.contains("result") == answer->value.contains("error"))
    std::abort();
  fuzzing::check_read_back(line, answer->value);
  // Compact with sorted keys throughout; only a numeric id keeps its own spelling.
  if (!answer->member_number_texts.contains("id") && json_text(answer->value) != line) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static asio::io_context runtime(1);
  if (size == 0) return 0;
  // The first byte sets the size of each read, so that lines also arrive split across reads.
  const std::size_t chunk = data[0] == 0 ? 8192 : data[0];
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (std::string_view rest = input; !rest.empty();) {
    const auto lf = rest.find('\n');
    fuzzing::check_strict_read(rest.substr(0, lf));
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
  }
  std::string_view unread = input;
  run_mcp_lines(
      runtime, "/nonexistent/vantorix-fuzz/assistant.json",
      [&unread, chunk](char* buffer, std::size_t room) -> ssize_t {
        const std::size_t n = std::min({room, chunk, unread.size()});
        std::memcpy(buffer, unread.data(), n);
        unread.remove_prefix(n);
        return static_cast<ssize_t>(n);
      },
      [](std::string_view line) {
        check_answer(line);
        return true;
      });
  return 0;
}
