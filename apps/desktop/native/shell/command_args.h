#pragma once
// Reading a command's arguments by key, with the exact rejection texts:
//   invalid args `{key}` for command `{command}`: {description}
// from its JSON payload, or, for a command that takes raw bytes, from its body and headers.

#include "shell/command.h"
#include "shell/invocation.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace vantorix {

// The invocation's JSON payload, or no arguments when it carries raw bytes or a refused body.
const nlohmann::json& arguments_of(const shell::Invocation& invocation);

class CommandArgs {
 public:
  CommandArgs(std::string_view command, const nlohmann::json& payload) : command_(command), payload_(payload) {}
  // The arguments of an invocation; when its body was refused, every key is rejected with the reason.
  CommandArgs(std::string_view command, const shell::Invocation& invocation);

  std::expected<std::string, std::string> text(std::string_view key) const;
  std::expected<std::uint64_t, std::string> u64(std::string_view key) const;
  std::expected<bool, std::string> boolean(std::string_view key) const;
  // Text from the request header of that name, which the page sends URI-component encoded.
  std::expected<std::string, std::string> header_text(std::string_view key) const;

  // The rejection of the argument under key, for the reason described.
  std::string invalid(std::string_view key, std::string_view description) const;

 private:
  // The value under key, or the rejection for a missing key.
  std::expected<const nlohmann::json*, std::string> find(std::string_view key) const;
  std::string missing(std::string_view key) const;

  std::string command_;
  const nlohmann::json& payload_;
  const shell::Invocation* invocation_ = nullptr;
  std::optional<std::string> refused_body_;
};

}  // namespace vantorix
