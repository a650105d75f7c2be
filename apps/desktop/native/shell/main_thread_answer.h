#pragma once
// Awaiting work that must start on the main thread and answers later through a callback (a
// dialog's response, a D-Bus reply): the awaiting task is suspended meanwhile, not a runtime
// thread, and is resumed on its own executor with the answer.

#include "shell/application.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <functional>
#include <memory>

namespace vantorix::shell {

template <typename Result>
using Answered = std::function<void(Result)>;

// Runs start on the main thread; the task resumes with what start's callback is given.
// A plain function, not a coroutine: g++ 12 mishandles lambda captures inside co_await.
template <typename Result>
asio::awaitable<Result> answer_from_main_thread(std::function<void(Answered<Result>)> start) {
  return asio::async_initiate<decltype(asio::use_awaitable), void(Result)>(
      [start = std::move(start)](auto handler) mutable {
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        Application::run_on_main([start = std::move(start), shared] {
          start([shared](Result result) {
            auto executor = asio::get_associated_executor(*shared);
            asio::post(executor,
                       [shared, result = std::move(result)]() mutable { std::move (*shared)(std::move(result)); });
          });
        });
      },
      asio::use_awaitable);
}

}  // namespace vantorix::shell
