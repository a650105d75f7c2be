#pragma once
// The `mcp` mode: a Model Context Protocol server on standard input and output that forwards the
// calls of its tools to the running desktop window.

#include <asio/io_context.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>
#include <sys/types.h>

namespace vantorix {

// The process of the `mcp` mode; answers its exit code.
int mcp_main();

// The line loop on standard input and output until the input ends; answers 0, or 1 when there is
// no data folder.
int run_mcp_server(asio::io_context& runtime);

// Fills the buffer with the next bytes of the input: their count, 0 at the end, or -1 with errno
// set on a failure (EINTR is asked again).
using ReadInput = std::function<ssize_t(char* buffer, std::size_t size)>;
// Writes one whole answer line; false when it could not.
using WriteOutput = std::function<bool(std::string_view line)>;

// The line loop over any input and output, with the rendezvous file of the tool calls; ends with
// the input, a read or write failure, or a line that is not UTF-8.
void run_mcp_lines(asio::io_context& runtime, const std::filesystem::path& rendezvous_file, ReadInput read,
                   WriteOutput write);

}  // namespace vantorix
