/*
 * Takes the application from its parts to its exit code. build starts the runtime threads and the
 * blocking pool; run then enters the GTK loop, whose first idle turn creates the web context and
 * the windows. The window map changes on the main thread, under a mutex, so that emit_to can check
 * a label from other threads; the event itself goes to the main thread through run_on_main. When
 * the last window goes or a restart is requested the loop quits, and run stops the runtime before
 * it answers.
 */
#include "shell/application_impl.h"

#include "base/data_folder.h"
#include "base/log.h"
#include "base/version.h"
#include "shell/save_dialog.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace vantorix::shell {
namespace {

constexpr unsigned kRuntimeThreads = 4;
constexpr unsigned kBlockingThreads = 2;

#ifdef VANTORIX_AUTOMATION
constexpr bool kAutomation = true;
#else
constexpr bool kAutomation = false;
#endif

// Without a data folder the web view keeps its data in memory only, so nothing outlasts the
// process.
WebKitWebsiteDataManager* persistent_data_manager() {
  const auto folder = data_folder();
  if (!folder) return webkit_website_data_manager_new_ephemeral();
  const auto base = (*folder / "webview").string();
  const auto cache = (*folder / "webview-cache").string();
  return WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", base.c_str(),
                                                  "base-cache-directory", cache.c_str(), nullptr));
}

}  // namespace

MainWindow* Application::Impl::window_of(WebKitWebView* view) {
  for (auto& [label, window] : windows) {
    if (window->web_view() == view) return window.get();
  }
  return nullptr;
}

void Application::Impl::create_web_context() {
  GObjectPtr<WebKitWebsiteDataManager> manager(persistent_data_manager());
  web_context.reset(webkit_web_context_new_with_website_data_manager(manager.get()));
  // The schemes are registered before create_windows makes the first view on this context, so its
  // pages can load from them.
  register_schemes(*this, web_context.get());
  if constexpr (kAutomation) {
    webkit_web_context_set_automation_allowed(web_context.get(), TRUE);
    g_signal_connect(web_context.get(), "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       auto* impl = static_cast<Application::Impl*>(self);
                       ApplicationInfoPtr info(webkit_application_info_new());
                       webkit_application_info_set_name(info.get(), impl->context.product_name.c_str());
                       webkit_application_info_set_version(info.get(), kVersionMajor, kVersionMinor, kVersionPatch);
                       webkit_automation_session_set_application_info(session, info.get());
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                                          auto* impl = static_cast<Application::Impl*>(self);
                                          auto it = impl->windows.find(kMainWindow);
                                          return it == impl->windows.end() ? nullptr : it->second->web_view();
                                        }),
                                        impl);
                     }),
                     this);
  }
}

void Application::Impl::create_windows() {
  for (const auto& config : context.windows) {
    if (!config.create_at_start) continue;
    auto window = std::make_unique<MainWindow>(web_context.get(), config, context.default_icon, kAutomation,
                                               [this](MainWindow& gone) { window_gone(gone); });
    if (config.label == kMainWindow) set_dialog_parent(window->gtk_window());
    // The window is built outside the lock; only the insertion needs it, since emit_to may be
    // reading the map on another thread.
    std::lock_guard guard(windows_mutex);
    windows.emplace(config.label, std::move(window));
  }
}

void Application::Impl::window_gone(MainWindow& window) {
  // Destruction of the object waits for the next turn of the loop: we are inside its signal.
  std::unique_ptr<MainWindow> owned;
  {
    std::lock_guard guard(windows_mutex);
    auto it = windows.find(window.label());
    if (it == windows.end()) return;
    owned = std::move(it->second);
    windows.erase(it);
  }
  if (owned->label() == kMainWindow) set_dialog_parent(nullptr);
  // release hands the window to the idle callback, which deletes it; it has already left the map,
  // so emit_to no longer finds it.
  g_idle_add_once([](gpointer object) { delete static_cast<MainWindow*>(object); }, owned.release());
  if (windows.empty()) gtk_main_quit();
}

void Application::Impl::stop_runtime() {
  // Dropping the guard and stopping the context make run return in the threads, so the joins can
  // end. The destructor's call after run finds no threads left to join.
  runtime_work.reset();
  runtime.stop();
  for (auto& thread : runtime_threads) {
    if (thread.joinable()) thread.join();
  }
  runtime_threads.clear();
  // The pool is stopped, not joined: a body read waits on the web view's stream, which may need the
  // main loop that has just ended; the process ends without it.
  if (blocking) blocking->stop();
}

Application::Application(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->owner = this; }

Application::~Application() { impl_->stop_runtime(); }

std::expected<std::unique_ptr<Application>, std::string> Application::build(Builder builder) {
  auto impl = std::make_unique<Impl>();
  impl->context = std::move(builder.context);
  impl->commands = std::move(builder.commands);
  impl->setup = std::move(builder.setup);
  // The guard comes before the threads: io_context::run returns at once when there is no work, and
  // the threads would end.
  impl->runtime_work.emplace(impl->runtime.get_executor());
  try {
    for (unsigned i = 0; i < kRuntimeThreads; ++i) {
      impl->runtime_threads.emplace_back([io = &impl->runtime] { io->run(); });
    }
    impl->blocking.emplace(kBlockingThreads);
  } catch (const std::system_error& error) {
    // Threads already started must be joined here, because destroying a joinable std::thread
    // terminates the process.
    impl->stop_runtime();
    return std::unexpected(std::string("cannot start the runtime: ") + error.what());
  }
  return std::unique_ptr<Application>(new Application(std::move(impl)));
}

int Application::run(RunEventHandler on_event) {
  impl_->on_event = std::move(on_event);
  // The loop is ready once it runs its first idle turn: then the windows are created and the
  // setup hook runs, in the same turn, before any command can arrive.
  g_idle_add_once(
      [](gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        impl->create_web_context();
        impl->create_windows();
        if (impl->setup) impl->setup(*impl->owner);
        if (impl->on_event) impl->on_event(*impl->owner, RunEvent::Ready);
      },
      impl_.get());
  gtk_main();
  if (impl_->on_event) impl_->on_event(*this, RunEvent::Exit);
  impl_->stop_runtime();
  return impl_->restart_requested ? kRestartExitCode : 0;
}

void Application::request_restart() {
  // Both steps belong to the main thread: the flag has no lock, and gtk_main_quit acts on the loop
  // that run entered.
  run_on_main([impl = impl_.get()] {
    impl->restart_requested = true;
    gtk_main_quit();
  });
}

const AppContext& Application::context() const { return impl_->context; }

StateRegistry& Application::states() { return impl_->states; }

asio::any_io_executor Application::runtime() { return impl_->runtime.get_executor(); }

void Application::run_on_main(std::function<void()> task) {
  // GLib carries one plain pointer, so the task is boxed; the destroy callback frees it after the
  // call. If the caller already owns the main context, the task runs at once, before this returns.
  auto* boxed = new std::function<void()>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool Application::emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload) {
  {
    // The lock ends before run_on_main, which may run the task here at once, so the window's emit
    // does not run under it.
    std::lock_guard guard(impl_->windows_mutex);
    if (!impl_->windows.contains(label)) return false;
  }
  // The caller's views may be dead when the task runs, so it takes copies.
  run_on_main([impl = impl_.get(), label = std::string(label), event = std::string(event), payload] {
    // The window may have closed since the check, hence the second look-up; true therefore
    // promises a known label, not a delivered event.
    auto it = impl->windows.find(label);
    if (it != impl->windows.end()) it->second->emit(event, payload);
  });
  return true;
}

}  // namespace vantorix::shell
