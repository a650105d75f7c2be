#pragma once
// The web-view application shell: the GTK application with its windows, the managed states, the
// asynchronous runtime, the asset and invoke schemes, events to windows and the plugin commands.

#include "context/app_context.h"
#include "shell/event_sink.h"
#include "shell/invocation.h"
#include "shell/state_registry.h"

#include <asio/any_io_executor.hpp>

#include <functional>
#include <memory>
#include <string>

namespace vantorix::shell {

class Application;

// The program's command handler: answers whether it took the invocation (it then completes it);
// the shell rejects an invocation it did not take with "Command {name} not found".
using CommandHandler = std::function<bool(Application&, Invocation&&)>;
using SetupHook = std::function<void(Application&)>;

enum class RunEvent { Ready, Exit };

// The code with which run() answers when the loop ended for a restart into a newly installed program.
inline constexpr int kRestartExitCode = 0x7fffffff;
using RunEventHandler = std::function<void(Application&, RunEvent)>;

class Application : public EventSink {
 public:
  struct Builder {
    AppContext context;
    CommandHandler commands;
    SetupHook setup;
  };

  // Fails with a description when a plugin cannot start (such as the runtime's threads).
  static std::expected<std::unique_ptr<Application>, std::string> build(Builder builder);
  ~Application() override;

  // Runs the GUI event loop on the calling (main) thread until the last window is gone;
  // answers the loop's exit code (kRestartExitCode after request_restart).
  int run(RunEventHandler on_event);

  // From any thread: ends the event loop at once, for a restart; run() then answers kRestartExitCode.
  void request_restart();

  const AppContext& context() const;
  StateRegistry& states();
  template <typename T>
  T& state() {
    return states().get<T>();
  }

  // The multi-threaded asynchronous runtime on which asynchronous commands run.
  asio::any_io_executor runtime();
  // Runs a function on the main thread (GTK calls belong there).
  static void run_on_main(std::function<void()> task);

  bool emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload) override;

  struct Impl;

 private:
  explicit Application(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantorix::shell
