#pragma once
// Reads a request body from its stream without blocking the main loop: a thread of the blocking
// pool reads the stream chunk by chunk and stops as soon as the body is known to be larger than
// its cap, so a body above the cap is never held whole.

#include "shell/command.h"

#include <asio/any_io_executor.hpp>
#include <gio/gio.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace vantorix::shell {

struct BodyRead {
  // The whole body, or why it was not taken (larger than the cap, or the stream failed).
  std::expected<Bytes, std::string> body;
  // What was taken from the stream: at most the cap and the one byte that shows the body is larger.
  std::size_t taken = 0;
};

// Starts reading on the pool; done runs once, in the main context that was the calling thread's
// default. A null stream is an empty body.
void read_body(asio::any_io_executor pool, GInputStream* stream, std::size_t cap, std::function<void(BodyRead)> done);

// The reason given for a body above the cap.
std::string body_above_cap(std::size_t cap);

}  // namespace vantorix::shell
