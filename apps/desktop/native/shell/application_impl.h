#pragma once
// The shell's internals, shared by its source files.

#include "shell/application.h"
#include "shell/main_window.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vantorix::shell {

struct Application::Impl {
  AppContext context;
  CommandHandler commands;
  SetupHook setup;
  RunEventHandler on_event;
  bool restart_requested = false;  // main thread only
  StateRegistry states;
  Application* owner = nullptr;

  asio::io_context runtime;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> runtime_work;
  std::vector<std::thread> runtime_threads;
  // Blocking work that must not hold a thread that runs the commands: reading request bodies.
  std::optional<asio::thread_pool> blocking;

  GObjectPtr<WebKitWebContext> web_context;
  std::mutex windows_mutex;  // guards the labels that emit_to checks from other threads
  std::map<std::string, std::unique_ptr<MainWindow>, std::less<>> windows;

  MainWindow* window_of(WebKitWebView* view);
  void create_web_context();
  void create_windows();
  void window_gone(MainWindow& window);
  void stop_runtime();
};

// Registers the asset scheme and the invoke scheme on the web context.
void register_schemes(Application::Impl& app, WebKitWebContext* context);

// The shell's own commands ("plugin:..."): permission check, then the command itself.
void run_plugin_command(Application::Impl& app, MainWindow& window, Invocation&& invocation);

}  // namespace vantorix::shell
