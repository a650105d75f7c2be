#pragma once
// The values read from the compiled-in configuration vantorix.config.json at start-up.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace vantorix {

struct Config {
  std::string domain;
  std::string client_id;
  std::string api_url;
  std::optional<std::string> user_pool_id;
  std::uint16_t callback_port = 0;
};

// Reads the five keys; any other key is ignored. A key given twice, a missing required key, a
// value of the wrong type or a port outside 0..65535 fails with a description naming the key and
// the line and column.
std::expected<Config, std::string> parse_config(std::string_view text);

// The configuration text compiled into this build.
std::string_view compiled_config_text();

}  // namespace vantorix
