#pragma once
// A top-level window with its web view: the page's event listeners, the close request handed to
// the page, navigation kept on the application's own origin, and events delivered to the page.

#include "context/app_context.h"
#include "shell/app_origin.h"
#include "shell/gobject.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace vantorix::shell {

inline constexpr std::string_view kCloseRequestedEvent = "vantorix://close-requested";

class MainWindow {
 public:
  // on_gone runs once the window is destroyed.
  MainWindow(WebKitWebContext* web_context, const WindowConfig& config, const WindowIcon& icon, bool automation,
             std::function<void(MainWindow&)> on_gone);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  const std::string& label() const { return label_; }
  WebKitWebView* web_view() const { return view_; }
  GtkWindow* gtk_window() const { return window_ == nullptr ? nullptr : GTK_WINDOW(window_); }
  // Whether the view shows the application's own page (its origin is the app origin).
  bool shows_app_page() const;

  void add_listener(const std::string& event, std::uint64_t id) { listeners_[event].insert(id); }
  void remove_listener(const std::string& event, std::uint64_t id);
  void emit(std::string_view event, const nlohmann::json& payload);

  void destroy();

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer self);

  bool decide_navigation(WebKitNavigationPolicyDecision* decision, bool new_window);

  std::string label_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool web_process_alive_ = true;
  std::map<std::string, std::set<std::uint64_t>> listeners_;
  std::function<void(MainWindow&)> on_gone_;
};

// Whether an address is one that the desktop's default handler may open for a link click.
bool is_outside_link(std::string_view uri);

// Opens an address with the desktop's default handler; fails with the system's text.
std::expected<void, std::string> open_with_default_handler(const std::string& uri);

}  // namespace vantorix::shell
