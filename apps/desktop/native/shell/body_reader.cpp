/*
 * Reads a request body on the pool and hands the result back to the main context of the thread
 * that asked. read_whole collects chunks until the stream ends, fails or passes the cap, and an
 * Answer carries callback and result across the threads. taken counts the bytes consumed even when
 * the body is an error.
 */
#include "shell/body_reader.h"

#include "shell/gobject.h"

#include <asio/post.hpp>

#include <algorithm>
#include <utility>

namespace vantorix::shell {
namespace {

constexpr std::size_t kChunk = 1024 * 1024;

// Blocking reads, on the pool: never more than one byte beyond the cap, which is
// enough to know that the body is larger.
BodyRead read_whole(GInputStream* stream, std::size_t cap) {
  BodyRead read{Bytes{}, 0};
  Bytes& body = *read.body;
  std::vector<std::uint8_t> chunk(kChunk);
  for (;;) {
    // With a cap of 10 and 4 bytes taken this asks for 7; if all come, taken is 11 and the cap is
    // passed.
    const std::size_t wanted = std::min(kChunk, cap + 1 - read.taken);
    GError* raw_error = nullptr;
    const gssize got = g_input_stream_read(stream, chunk.data(), wanted, nullptr, &raw_error);
    if (got < 0) {
      GErrorPtr error(raw_error);
      read.body = std::unexpected(std::string("the request body could not be read: ") + (error ? error->message : ""));
      return read;
    }
    if (got == 0) return read;
    body.insert(body.end(), chunk.data(), chunk.data() + got);
    read.taken += static_cast<std::size_t>(got);
    if (read.taken > cap) {
      read.body = std::unexpected(body_above_cap(cap));
      return read;
    }
  }
}

struct Answer {
  std::function<void(BodyRead)> done;
  BodyRead read;
};

}  // namespace

std::string body_above_cap(std::size_t cap) {
  return "the request body is larger than " + std::to_string(cap) + " bytes";
}

void read_body(asio::any_io_executor pool, GInputStream* stream, std::size_t cap, std::function<void(BodyRead)> done) {
  // No stream counts as an empty body, answered at once on the calling thread.
  if (stream == nullptr) return done(BodyRead{Bytes{}, 0});
  // Fetched here, not on the pool, because the thread default belongs to the caller.
  GMainContextPtr context(g_main_context_ref_thread_default());
  auto read_and_answer = [owned = new_reference(stream), cap, done = std::move(done),
                          context = std::move(context)]() mutable {
    auto* answer = new Answer{std::move(done), read_whole(owned.get(), cap)};
    // The pool's reference to the stream is dropped before done can run.
    owned.reset();
    g_main_context_invoke_full(
        context.get(), G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* answer = static_cast<Answer*>(data);
          answer->done(std::move(answer->read));
          return G_SOURCE_REMOVE;
        },
        answer, [](gpointer data) { delete static_cast<Answer*>(data); });
  };
  asio::post(pool, std::move(read_and_answer));
}

}  // namespace vantorix::shell
