#include "app/update_commands.h"

#include "base/log.h"
#include "shell/program_path.h"

#include <asio/async_result.hpp>
#include <asio/use_awaitable.hpp>

#include <utility>

namespace vantorix {
namespace {

std::expected<shell::Updater, std::string> updater_of(const shell::Application& app) {
  return shell::Updater::build(app.context().updater, app.context().version);
}

// Suspends the task for good without holding a runtime thread: the restart ends the process and
// the invocation stays unanswered. The handler is kept, never destroyed, so nothing answers it.
asio::awaitable<void> wait_for_restart() {
  return asio::async_initiate<decltype(asio::use_awaitable), void()>(
      [](auto handler) { new decltype(handler)(std::move(handler)); }, asio::use_awaitable);
}

asio::awaitable<std::expected<void, std::string>> install(const shell::Application& app, KeptUpdate release) {
  auto updater = updater_of(app);
  if (!updater) co_return std::unexpected(updater.error());
  auto target = shell::program_path();
  if (!target) co_return std::unexpected("cannot find the installed program: " + target.error());
  // Named, not a temporary inside co_await: g++ 12 may destroy such temporaries twice.
  shell::ReleaseDownload download{std::move(release.url), std::move(release.signature)};
  co_return co_await updater->download_and_install(std::move(download), std::move(*target));
}

}  // namespace

asio::awaitable<CommandResult> check_update(PendingUpdate& pending, const shell::Updater& updater) {
  auto found = co_await updater.check();
  if (!found) {
    log::warn(log::kLib, "update check: " + found.error());
    co_return nlohmann::json(nullptr);
  }
  // No newer release: a release kept by an earlier check stays kept.
  if (!*found) co_return nlohmann::json(nullptr);
  shell::Release& release = **found;
  {
    auto kept = co_await pending.update.lock();
    *kept = KeptUpdate{release.version_text, release.url, release.signature};
  }
  co_return nlohmann::json(release.version_text);
}

asio::awaitable<std::optional<KeptUpdate>> take_kept_update(PendingUpdate& pending) {
  auto kept = co_await pending.update.lock();
  co_return std::exchange(*kept, std::nullopt);
}

asio::awaitable<CommandResult> check_update_command(shell::Application& app, shell::Invocation) {
  auto updater = updater_of(app);
  if (!updater) co_return reject(updater.error());
  co_return co_await check_update(app.state<PendingUpdate>(), *updater);
}

asio::awaitable<CommandResult> install_update_command(shell::Application& app, shell::Invocation) {
  auto release = co_await take_kept_update(app.state<PendingUpdate>());
  if (!release) co_return reject("no update");
  auto installed = co_await install(app, std::move(*release));
  if (!installed) {
    log::warn(log::kLib, "update install: " + installed.error());
    co_return reject(installed.error());
  }
  app.request_restart();
  co_await wait_for_restart();
  co_return reject("the restart did not happen");
}

}  // namespace vantorix
