/*
 * Adapts the assistant functions to commands of the script bridge: the shared AssistantState comes
 * from the application, a failure becomes a rejection with its text, and success answers null.
 * Start and stop are coroutines because they wait for the server lock.
 */
#include "assistant/assistant_commands.h"

#include "assistant/assistant.h"
#include "shell/command_args.h"

namespace vantorix {
namespace {

CommandResult null_answer() { return Answer(nlohmann::json(nullptr)); }

}  // namespace

asio::awaitable<CommandResult> assistant_start_command(shell::Application& app, shell::Invocation) {
  auto started = co_await assistant_start(app.state<AssistantState>(), app.runtime(), app);
  if (!started) co_return reject(started.error());
  co_return null_answer();
}

asio::awaitable<CommandResult> assistant_stop_command(shell::Application& app, shell::Invocation) {
  co_await assistant_stop(app.state<AssistantState>());
  co_return null_answer();
}

// The first bad argument rejects the command, so a waiting call is touched only once all three are
// valid.
CommandResult assistant_reply_command(shell::Application& app, const shell::Invocation& invocation) {
  const CommandArgs args(invocation.name, invocation);
  auto id = args.u64("id");
  if (!id) return reject(id.error());
  auto text = args.text("text");
  if (!text) return reject(text.error());
  auto is_error = args.boolean("isError");
  if (!is_error) return reject(is_error.error());
  assistant_reply(app.state<AssistantState>(), *id, std::move(*text), *is_error);
  return null_answer();
}

}  // namespace vantorix
