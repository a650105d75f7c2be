#include "app/run.h"

#include "app/dispatcher.h"
#include "app/setup.h"
#include "base/data_folder.h"
#include "base/log.h"
#include "context/app_context.h"
#include "context/config.h"
#include "shell/application.h"
#include "shell/restart.h"
#include "shell/store.h"

#include <gtk/gtk.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vantorix {
namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

std::optional<std::filesystem::path> log_file_path() {
  const auto folder = data_folder();
  if (!folder) return std::nullopt;
  return *folder / "logs" / "Vantorix.log";
}

// The context is large; it is built on a thread with a stack of its own, away from the main
// thread's, and joined at once.
AppContext build_context_on_own_thread() {
  constexpr std::size_t kStack = 8 * 1024 * 1024;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStack);
  AppContext context;
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attributes,
      [](void* out) -> void* {
        *static_cast<AppContext*>(out) = build_app_context();
        return nullptr;
      },
      &context);
  pthread_attr_destroy(&attributes);
  if (started != 0) fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(started));
  pthread_join(thread, nullptr);
  return context;
}

}  // namespace

void run() {
  auto config = parse_config(compiled_config_text());
  if (!config) fail("vantorix.config.json: " + config.error());

  const auto level = log::log_level_from_env();
  std::optional<std::string> log_failure;
  if (level != log::Level::Off) log_failure = log::configure(level, log_file_path());
  gtk_init(nullptr, nullptr);

  auto context = build_context_on_own_thread();
  if (log_failure) fail("error while building the app: " + *log_failure);

  auto app = shell::Application::build({
      .context = std::move(context),
      .commands = dispatch_command,
      .setup = [config = *config](shell::Application& application) { setup_app(application, config); },
  });
  if (!app) fail("error while building the app: " + app.error());
  // The key-value store plugin, ready before any command can arrive.
  (*app)->states().manage<shell::StorePlugin>((*app)->runtime());

  const int code = (*app)->run(on_run_event);
  if (code == shell::kRestartExitCode) {
    // The update is installed; this process ends whether or not the new one could start.
    if (auto started = shell::start_program_anew(); !started) log::error(log::kLib, "restart: " + started.error());
    std::fflush(stdout);
    std::exit(0);
  }
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace vantorix
