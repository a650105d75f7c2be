#pragma once
// Switching the bridge server on and off and answering its waiting calls.

#include "assistant/assistant_state.h"
#include "shell/event_sink.h"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <string>

namespace vantorix {

// Starts the bridge server and writes the rendezvous file; does nothing while one runs. Fails
// with the failure's text.
asio::awaitable<std::expected<void, std::string>> assistant_start(AssistantState& state,
                                                                  const asio::any_io_executor& executor,
                                                                  shell::EventSink& sink);

// Stops the server (if one runs), answers every waiting call "turned off" and removes the
// rendezvous file.
asio::awaitable<void> assistant_stop(AssistantState& state);

// Completes the call waiting under the id; an id that is not waiting is ignored.
void assistant_reply(AssistantState& state, std::uint64_t id, std::string text, bool is_error);

}  // namespace vantorix
