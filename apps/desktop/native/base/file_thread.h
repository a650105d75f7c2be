#pragma once
// File work off the runtime's threads. An open or a write can block without end (a FIFO, a hung
// network mount); on the few threads that serve every command it would stop all of them, so each
// piece of file work runs on a thread of its own and the awaiting task resumes on its executor.

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <thread>
#include <type_traits>
#include <utility>

namespace vantorix {

// Runs the work (which must own what it touches) and answers its result, which is not void.
template <typename Work>
asio::awaitable<std::invoke_result_t<Work&>> on_file_thread(Work work) {
  using Result = std::invoke_result_t<Work&>;
  return asio::async_initiate<decltype(asio::use_awaitable), void(Result)>(
      [](auto handler, Work work) {
        auto executor = asio::get_associated_executor(handler);
        std::thread([work = std::move(work), handler = std::move(handler),
                     guard = asio::make_work_guard(executor)]() mutable {
          Result result = work();
          asio::post(guard.get_executor(), [handler = std::move(handler), result = std::move(result)]() mutable {
            std::move(handler)(std::move(result));
          });
        }).detach();
      },
      asio::use_awaitable, std::move(work));
}

}  // namespace vantorix
