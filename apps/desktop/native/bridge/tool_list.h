#pragma once
// The eleven read-only tools the `mcp` mode offers, with their descriptions and input schemas.

#include <nlohmann/json.hpp>

namespace vantorix {

// The built-in tool list, freshly parsed: an array of {name, description, inputSchema}.
nlohmann::json tool_definitions();

}  // namespace vantorix
