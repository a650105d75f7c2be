#include "bridge/messages.h"

#include "base/json_reader.h"
#include "base/json_text.h"

#include <array>

namespace vantorix {
namespace {

using json = nlohmann::json;

using Fields = std::array<json, 2>;

// The two fields of a struct-shaped text: the named members of an object (other members ignored,
// a repeated field refused; a missing second field is null when it is optional), or the elements
// of an array of exactly two values.
std::optional<Fields> read_fields(std::string_view text, std::string_view first, std::string_view second,
                                  bool second_optional = false) {
  const auto value = read_json(text, {first, second});
  if (!value) return std::nullopt;
  if (value->is_array()) {
    if (value->size() != 2) return std::nullopt;
    return Fields{(*value)[0], (*value)[1]};
  }
  if (!value->is_object()) return std::nullopt;
  const auto found_first = value->find(first);
  const auto found_second = value->find(second);
  if (found_first == value->end()) return std::nullopt;
  if (found_second == value->end()) {
    if (!second_optional) return std::nullopt;
    return Fields{*found_first, nullptr};
  }
  return Fields{*found_first, *found_second};
}

}  // namespace

std::optional<Rendezvous> parse_rendezvous(std::string_view text) {
  const auto fields = read_fields(text, "port", "secret");
  if (!fields) return std::nullopt;
  const auto& [port, secret] = *fields;
  if (!port.is_number_unsigned() || port.get<std::uint64_t>() > UINT16_MAX || !secret.is_string()) return std::nullopt;
  return Rendezvous{static_cast<std::uint16_t>(port.get<std::uint64_t>()), secret.get<std::string>()};
}

std::optional<Call> parse_call(std::string_view text) {
  const auto fields = read_fields(text, "name", "arguments", true);
  if (!fields) return std::nullopt;
  const auto& [name, arguments] = *fields;
  if (!name.is_string()) return std::nullopt;
  return Call{name.get<std::string>(), arguments};
}

std::optional<Reply> parse_reply(std::string_view text) {
  const auto fields = read_fields(text, "text", "isError");
  if (!fields) return std::nullopt;
  const auto& [reply_text, is_error] = *fields;
  if (!reply_text.is_string() || !is_error.is_boolean()) return std::nullopt;
  return Reply{reply_text.get<std::string>(), is_error.get<bool>()};
}

std::string rendezvous_text(const Rendezvous& rendezvous) {
  nlohmann::ordered_json value;
  value["port"] = rendezvous.port;
  value["secret"] = rendezvous.secret;
  return json_text(value);
}

std::string call_body(std::string_view name, const nlohmann::json& arguments) {
  // The arguments keep the (sorted) order in which they were read.
  return "{\"name\":" + json_text(json(name)) + ",\"arguments\":" + json_text(arguments) + "}";
}

}  // namespace vantorix
