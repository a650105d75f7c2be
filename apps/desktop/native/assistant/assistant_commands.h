#pragma once
// The script bridge's assistant commands.

#include "shell/application.h"
#include "shell/command.h"

#include <asio/awaitable.hpp>

namespace vantorix {

asio::awaitable<CommandResult> assistant_start_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> assistant_stop_command(shell::Application& app, shell::Invocation invocation);
// Arguments, in this order: id (u64), text, isError.
CommandResult assistant_reply_command(shell::Application& app, const shell::Invocation& invocation);

}  // namespace vantorix
