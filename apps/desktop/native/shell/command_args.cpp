/*
 * Turns a command's named arguments into typed values, or into rejection texts ready to send back.
 * The readers of the payload share find, which settles a refused body and a missing key first;
 * they then check the JSON type without converting, so the string "5" is not taken as a number.
 * header_text looks in the request headers instead, but words its failures the same way.
 */
#include "shell/command_args.h"

#include "base/json_text.h"
#include "base/percent_decode.h"

namespace vantorix {
namespace {

// Scalars are described with their value, arrays and objects by kind only, so a rejection does not
// grow with their contents.
std::string describe(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::string: return "string " + json_text(value);
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer `" + json_text(value) + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + json_text(value) + "`";
    case nlohmann::json::value_t::array: return "a sequence";
    case nlohmann::json::value_t::object: return "a map";
    default: return "an unexpected value";
  }
}

// Values built in code keep small numbers signed; values read from text keep them unsigned.
bool is_non_negative_integer(const nlohmann::json& value) {
  return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

}  // namespace

// The empty object is static because a reference to it is returned and must stay valid after the
// call.
const nlohmann::json& arguments_of(const shell::Invocation& invocation) {
  static const nlohmann::json kNoArguments = nlohmann::json::object();
  const auto* payload = std::get_if<nlohmann::json>(&invocation.payload);
  return payload != nullptr ? *payload : kNoArguments;
}

// The invocation is referred to, not copied, so it must outlive this object with its payload
// unchanged.
CommandArgs::CommandArgs(std::string_view command, const shell::Invocation& invocation)
    : command_(command), payload_(arguments_of(invocation)), invocation_(&invocation) {
  if (const auto* refused = std::get_if<shell::RefusedBody>(&invocation.payload)) refused_body_ = refused->reason;
}

std::string CommandArgs::invalid(std::string_view key, std::string_view description) const {
  return "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(description);
}

std::expected<const nlohmann::json*, std::string> CommandArgs::find(std::string_view key) const {
  // Checked before the lookup: a refused body leaves payload_ as the empty object, so the key
  // would otherwise be reported as missing and the real reason lost.
  if (refused_body_) return std::unexpected(invalid(key, *refused_body_));
  // Valid JSON need not be an object: a payload such as [1] has no keys, so the key counts as
  // missing.
  if (payload_.is_object()) {
    auto it = payload_.find(key);
    if (it != payload_.end()) return &*it;
  }
  return std::unexpected(missing(key));
}

std::expected<std::string, std::string> CommandArgs::text(std::string_view key) const {
  auto value = find(key);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_string()) return std::unexpected(invalid(key, invalid_type(**value, "a string")));
  return (*value)->get<std::string>();
}

std::expected<std::uint64_t, std::string> CommandArgs::u64(std::string_view key) const {
  auto value = find(key);
  if (!value) return std::unexpected(value.error());
  if (is_non_negative_integer(**value)) return (*value)->get<std::uint64_t>();
  // Only negative integers get this far: -3 gives "invalid value: integer `-3`, expected u64",
  // while 1.5 falls through to "invalid type: floating point `1.5`, expected u64".
  if ((*value)->is_number_integer()) {
    return std::unexpected(invalid(key, "invalid value: integer `" + json_text(**value) + "`, expected u64"));
  }
  return std::unexpected(invalid(key, invalid_type(**value, "u64")));
}

std::expected<bool, std::string> CommandArgs::boolean(std::string_view key) const {
  auto value = find(key);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_boolean()) return std::unexpected(invalid(key, invalid_type(**value, "a boolean")));
  return (*value)->get<bool>();
}

std::string CommandArgs::missing(std::string_view key) const {
  return invalid(key, "command " + command_ + " missing required key " + std::string(key));
}

std::expected<std::string, std::string> CommandArgs::header_text(std::string_view key) const {
  if (refused_body_) return std::unexpected(invalid(key, *refused_body_));
  if (invocation_ == nullptr) return std::unexpected(missing(key));
  // Header names are stored in lower case and compared exactly, so key must be lower case too.
  const auto header = invocation_->headers.find(std::string(key));
  if (header == invocation_->headers.end()) return std::unexpected(missing(key));
  auto decoded = decoded_header_text(header->second);
  if (!decoded) return std::unexpected(invalid(key, "the header holds " + decoded.error()));
  return decoded;
}

}  // namespace vantorix
