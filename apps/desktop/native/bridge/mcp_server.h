#pragma once
// The `mcp` mode: a Model Context Protocol server on standard input and output that forwards the
// calls of its tools to the running desktop window.

#include <asio/io_context.hpp>

namespace vantorix {

// The process of the `mcp` mode; answers its exit code.
int mcp_main();

// The line loop on standard input and output until the input ends; answers 0, or 1 when there is
// no data folder.
int run_mcp_server(asio::io_context& runtime);

}  // namespace vantorix
