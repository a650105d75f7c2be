#pragma once
// check_update and install_update: a release newer than the running version is announced, kept
// in PendingUpdate, and installed on request; a successful installation restarts the program.
// The pending lock is held only while the release is stored or taken out.

#include "app/pending_update.h"
#include "shell/application.h"
#include "shell/command.h"
#include "shell/updater/updater.h"

#include <asio/awaitable.hpp>

#include <optional>

namespace vantorix {

// Answers the new release's version text, null when there is none or the check failed (logged).
asio::awaitable<CommandResult> check_update(PendingUpdate& pending, const shell::Updater& updater);

// Takes the kept release out, whatever happens next; none when no check found one.
asio::awaitable<std::optional<KeptUpdate>> take_kept_update(PendingUpdate& pending);

asio::awaitable<CommandResult> check_update_command(shell::Application& app, shell::Invocation invocation);
// Never answers on success: the application restarts into the installed program.
asio::awaitable<CommandResult> install_update_command(shell::Application& app, shell::Invocation invocation);

}  // namespace vantorix
