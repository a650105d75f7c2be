#pragma once
// The bridge's three formats: the rendezvous file, the call the `mcp` process posts and the reply
// the desktop answers. Each is read like a plain struct: as an object (other members ignored, a
// repeated field refused) or as an array of its fields in order.

#include "http/reply.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorix {

struct Rendezvous {
  std::uint16_t port = 0;
  std::string secret;
};

struct Call {
  std::string name;
  nlohmann::json arguments;  // null when the member is absent
};

std::optional<Rendezvous> parse_rendezvous(std::string_view text);
std::optional<Call> parse_call(std::string_view text);
std::optional<Reply> parse_reply(std::string_view text);

// Compact, fields in the order port, secret.
std::string rendezvous_text(const Rendezvous& rendezvous);
// Compact, fields in the order name, arguments.
std::string call_body(std::string_view name, const nlohmann::json& arguments);

}  // namespace vantorix
