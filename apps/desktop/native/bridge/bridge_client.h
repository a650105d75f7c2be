#pragma once
// The `mcp` side of one tool call: read the rendezvous file, post the call to the desktop's bridge
// server over loopback and turn whatever happens into a tool result.

#include "http/reply.h"

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string_view>

namespace vantorix {

inline constexpr std::chrono::seconds kBridgeConnectLimit{3};

inline constexpr std::string_view kUnreachableText =
    "Vantorix isn't reachable: open the Vantorix app, sign in, and check that the AI assistant is turned on in "
    "its Settings.";
inline constexpr std::string_view kTookTooLongText = "Vantorix took too long to answer.";
inline constexpr std::string_view kUnreadableText = "Vantorix's answer was unreadable.";

// Never fails: every failure is one of the three texts above with is_error true.
asio::awaitable<Reply> forward_tool_call(std::filesystem::path rendezvous_file, std::string name,
                                         nlohmann::json arguments);

}  // namespace vantorix
