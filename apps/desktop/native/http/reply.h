#pragma once
// The answer of one tool call as it travels back from the window to the `mcp` process.

#include <string>

namespace vantorix {

struct Reply {
  std::string text;
  bool is_error = false;

  bool operator==(const Reply&) const = default;
};

// The body {"text":…,"isError":…}, compact, text first.
std::string reply_body(const Reply& reply);

}  // namespace vantorix
