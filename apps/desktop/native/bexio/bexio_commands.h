#pragma once
// bexio_connect, bexio_disconnect, bexio_get and bexio_download: the web application's relay of
// bexio's API. Each takes the BexioState lock first and keeps it until it answers; failures
// reject with a bexio error key.

#include "bexio/bexio_state.h"
#include "shell/application.h"
#include "shell/command.h"

#include <asio/awaitable.hpp>

#include <string>

namespace vantorix {

// Keeps the trimmed token and proves it by reading the company profile: answers the company's
// name, or the empty string. On failure the token is forgotten again.
asio::awaitable<CommandResult> bexio_connect(BexioState& state, std::string base, std::string token);
asio::awaitable<CommandResult> bexio_disconnect(BexioState& state);
// bexio's JSON answer; null for a 404.
asio::awaitable<CommandResult> bexio_get(BexioState& state, std::string base, std::string path);
// bexio's answer as raw bytes; a 404 fails.
asio::awaitable<CommandResult> bexio_download(BexioState& state, std::string base, std::string path);

asio::awaitable<CommandResult> bexio_connect_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> bexio_disconnect_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> bexio_get_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> bexio_download_command(shell::Application& app, shell::Invocation invocation);

}  // namespace vantorix
