/*
 * Looks a command's name up in one constant table and runs the body in the matching row. A row
 * holds either a plain function, which dispatch_command calls before it returns, or a coroutine,
 * which it spawns on the application's runtime. On both paths the result that the body returns
 * goes to the invocation's responder. An exception that escapes a coroutine reaches end_on_fault,
 * which ends the process instead of answering.
 */
#include "app/dispatcher.h"

#include "app/launch_command.h"
#include "app/save_file_command.h"
#include "app/session_commands.h"
#include "app/session_state.h"
#include "app/update_commands.h"
#include "assistant/assistant_commands.h"
#include "bexio/bexio_commands.h"
#include "export/export_commands.h"
#include "shell/command_args.h"

#include <asio/co_spawn.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <ranges>

namespace vantorix {
namespace {

using SyncBody = CommandResult (*)(shell::Application&, const shell::Invocation&);
using AsyncBody = asio::awaitable<CommandResult> (*)(shell::Application&, shell::Invocation);

// One row of the table, with exactly one of the two bodies set. dispatch_command tests sync and
// otherwise spawns async without a further check, so a new row must name one of them.
struct Command {
  std::string_view name;
  SyncBody sync = nullptr;
  AsyncBody async = nullptr;
};

CommandResult api_url(shell::Application& app, const shell::Invocation&) {
  return nlohmann::json(app.state<SessionState>().api_url);
}

CommandResult assistant_command(shell::Application&, const shell::Invocation&) {
  auto launch = launch_command_from_environment();
  if (!launch) return reject(launch.error());
  nlohmann::ordered_json answer;
  answer["command"] = launch->command;
  answer["args"] = launch->args;
  return OrderedJson{std::move(answer)};
}

// The program's commands. Synchronous ones run on the main thread, the others on the runtime.
constexpr Command kCommands[] = {
    {"logout", nullptr, logout_command},
    {"api_url", api_url},
    {"sign_in", nullptr, sign_in_command},
    {"api_token", nullptr, api_token_command},
    {"sign_in_mfa", nullptr, sign_in_mfa_command},
    {"reset_password", nullptr, reset_password_command},
    {"forgot_password", nullptr, forgot_password_command},
    {"sign_in_new_password", nullptr, sign_in_new_password_command},
    {"assistant_command", assistant_command},
    {"assistant_start", nullptr, assistant_start_command},
    {"assistant_stop", nullptr, assistant_stop_command},
    {"assistant_reply", assistant_reply_command},
    {"save_file", nullptr, save_file_command},
    {"check_update", nullptr, check_update_command},
    {"install_update", nullptr, install_update_command},
    {"export_begin", nullptr, export_begin_command},
    {"export_write", nullptr, export_write_command},
    {"export_reveal", nullptr, export_reveal_command},
    {"bexio_connect", nullptr, bexio_connect_command},
    {"bexio_disconnect", nullptr, bexio_disconnect_command},
    {"bexio_get", nullptr, bexio_get_command},
    {"bexio_download", nullptr, bexio_download_command},
};

// A name outside the lengths of the table's names is turned away before the table is searched.
constexpr auto kNameLengths =
    std::ranges::minmax(kCommands | std::views::transform([](const Command& command) { return command.name.size(); }));
// Both bounds are computed from the table, so a new command moves them by itself: now 6 for
// "logout" and 20 for "sign_in_new_password".
constexpr std::size_t kShortestName = kNameLengths.min;
constexpr std::size_t kLongestName = kNameLengths.max;

const Command* find_command(std::string_view name) {
  if (name.size() < kShortestName || name.size() > kLongestName) return nullptr;
  for (const auto& command : kCommands) {
    if (command.name.size() == name.size() && command.name == name) return &command;
  }
  return nullptr;
}

// Takes the invocation by value, so it lives in the coroutine's own frame after dispatch_command
// has returned. The application is only referred to and must outlive the task.
asio::awaitable<void> run_async(AsyncBody body, shell::Application& app, shell::Invocation invocation) {
  // Copied out first: the next line moves the invocation into the body, and the responder is
  // needed once the body has ended.
  auto responder = invocation.responder;
  responder->complete(co_await body(app, std::move(invocation)));
}

}  // namespace

bool is_command(std::string_view name) { return find_command(name) != nullptr; }

void end_on_fault(std::exception_ptr fault) {
  // A task that ended normally calls this handler too, with a null pointer.
  if (!fault) return;
  try {
    std::rethrow_exception(fault);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "unknown internal fault\n");
  }
  std::fflush(stderr);
  // Leaves without running destructors or exit handlers, so other threads' state is not torn down
  // under them; hence the explicit flush before it.
  std::_Exit(134);
}

bool dispatch_command(shell::Application& app, shell::Invocation&& invocation) {
  const Command* command = find_command(invocation.name);
  // The invocation has not been moved from here, so the caller can still reject it.
  if (command == nullptr) return false;
  if (command->sync != nullptr) {
    auto responder = invocation.responder;
    responder->complete(command->sync(app, invocation));
    return true;
  }
  asio::co_spawn(app.runtime(), run_async(command->async, app, std::move(invocation)), end_on_fault);
  return true;
}

}  // namespace vantorix
