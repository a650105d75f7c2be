// Fuzz target: the rendezvous file and the reply body as read by the `mcp` process. What reads
// must write back and read again to the same value.

#include "bridge/fuzz_checks.h"
#include "bridge/messages.h"
#include "http/reply.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantorix;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzzing::check_strict_read(text);
  if (const auto rendezvous = parse_rendezvous(text)) {
    const auto again = parse_rendezvous(rendezvous_text(*rendezvous));
    if (!again || again->port != rendezvous->port || again->secret != rendezvous->secret) std::abort();
  }
  if (const auto reply = parse_reply(text)) {
    if (parse_reply(reply_body(*reply)) != reply) std::abort();
  }
  return 0;
}
