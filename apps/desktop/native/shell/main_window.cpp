/*
 * Builds a GTK window around a WebKitGTK view and steers it through signals: the constructor
 * connects static handlers that get the MainWindow back from their data pointer, then starts the
 * load. Events travel to the page as JSON through emit, while listeners_ records what the page
 * subscribed to, which on_delete reads to choose between asking the page and closing. A committed
 * load or a dead web process clears those subscriptions. When GTK destroys the window, on_destroy
 * nulls the widget pointers before it reports the loss, and the methods that use those pointers
 * check for null first.
 */
#include "shell/main_window.h"

#include "base/json_text.h"
#include "base/log.h"
#include "shell/acceleration_policy.h"
#include "shell/context_menu.h"
#include "shell/gl_renderer.h"
#include "shell/transport_script.h"

#include <string>

namespace vantorix::shell {
namespace {

// A view that has loaded nothing yet reports a null URI, which gives an empty origin here.
std::string origin_of_uri(const char* uri) { return uri == nullptr ? std::string() : url_origin(uri); }

// The caller owns the returned reference. The script goes into the top frame only, so embedded
// frames do not get it, and it runs at document start, ahead of the page's own scripts.
WebKitUserContentManager* content_manager_with_transport() {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  UserScriptPtr script(webkit_user_script_new(kTransportScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
  return manager;
}

// Expects icon.rgba to hold width * 4 * height bytes: a row has no padding, so an icon 32 pixels
// wide has rows of 128 bytes. The pixbuf does not copy the data it is given, hence the duplicate,
// which the callback frees together with the pixbuf.
GdkPixbuf* pixbuf_of(const WindowIcon& icon) {
  auto* pixels = static_cast<guchar*>(g_memdup2(icon.rgba.data(), icon.rgba.size()));
  return gdk_pixbuf_new_from_data(
      pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4,
      [](guchar* data, gpointer) { g_free(data); }, nullptr);
}

// On a display whose GL is a software one, drawing the page without compositing is the faster.
void set_acceleration_for_display(WebKitSettings* settings, GdkDisplay* display) {
  const std::optional<std::string> renderer = display_gl_renderer(display);
  const auto policy = acceleration_policy_for(renderer);
  log::debug(log::kShell,
             "GL renderer: " + renderer.value_or("none") + (policy ? ", the page is drawn without compositing" : ""));
  // Without a policy the settings keep WebKit's own default.
  if (policy) webkit_settings_set_hardware_acceleration_policy(settings, *policy);
}

}  // namespace

bool is_outside_link(std::string_view uri) {
  for (std::string_view scheme : {"http:", "https:", "mailto:", "tel:"}) {
    if (uri.size() >= scheme.size() && g_ascii_strncasecmp(uri.data(), scheme.data(), scheme.size()) == 0) {
      return true;
    }
  }
  return false;
}

std::expected<void, std::string> open_with_default_handler(const std::string& uri) {
  GError* raw_error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw_error)) return {};
  // On failure GLib hands over an error that the caller must free; its text is copied into the
  // result before that happens.
  GErrorPtr error(raw_error);
  return std::unexpected(std::string("cannot open ") + uri + ": " + (error ? error->message : "unknown error"));
}

MainWindow::MainWindow(WebKitWebContext* web_context, const WindowConfig& config, const WindowIcon& icon,
                       bool automation, std::function<void(MainWindow&)> on_gone)
    : label_(config.label), on_gone_(std::move(on_gone)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), config.width, config.height);
  GdkGeometry geometry{};
  geometry.min_width = config.min_width;
  geometry.min_height = config.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  if (!icon.rgba.empty()) {
    GObjectPtr<GdkPixbuf> pixbuf(pixbuf_of(icon));
    gtk_window_set_icon(GTK_WINDOW(window_), pixbuf.get());
  }

  GObjectPtr<WebKitUserContentManager> manager(content_manager_with_transport());
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  // The variable's presence alone counts: even an empty value or "0" turns the developer tools on.
  webkit_settings_set_enable_developer_extras(settings.get(), g_getenv("VANTORIX_DEVTOOLS") != nullptr);
  set_acceleration_for_display(settings.get(), gtk_widget_get_display(window_));
  // The context, content manager and automation flag can be set only while the view is
  // constructed, so they are passed here and not through setters. The view takes its own
  // references to the manager and the settings, and the local ones are released when the
  // constructor ends.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                       manager.get(), "settings", settings.get(), "is-controlled-by-automation",
                                       automation ? TRUE : FALSE, nullptr));
  // The container takes over the view's floating reference, so view_ is a borrowed pointer that is
  // valid only as long as the window lives.
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  // The handlers are connected before the load below, so the first navigation already passes
  // through on_decide_policy. They hold the address of this object, which therefore must not move.
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);

  // The index page is loaded as the bare origin plus "/", while a start page "a.html" becomes the
  // origin plus "/a.html".
  const std::string start =
      std::string(kAppOrigin) + "/" + (config.start_page == "index.html" ? "" : config.start_page);
  webkit_web_view_load_uri(view_, start.c_str());
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
}

// The handlers are disconnected before the widget is destroyed, so on_destroy does not run on an
// object that is being destructed and on_gone_ is not called from here. If GTK destroyed the
// window earlier, window_ is null and nothing is left to do.
MainWindow::~MainWindow() {
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    if (view_ != nullptr) g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(window_);
  }
}

bool MainWindow::shows_app_page() const {
  return view_ != nullptr && origin_of_uri(webkit_web_view_get_uri(view_)) == kAppOrigin;
}

void MainWindow::remove_listener(const std::string& event, std::uint64_t id) {
  auto it = listeners_.find(event);
  if (it == listeners_.end()) return;
  it->second.erase(id);
  // An event's entry goes with its last id because on_delete tests only whether the key exists: an
  // empty set left behind would keep sending close requests to a page that no longer listens.
  if (it->second.empty()) listeners_.erase(it);
}

// The event and payload are passed as arguments of the script function, not pasted into its
// source, so quotes or line breaks in them cannot alter the script. Delivery is not confirmed: no
// callback is given, and a page without the receiving object ignores the call. After the window is
// destroyed this does nothing.
void MainWindow::emit(std::string_view event, const nlohmann::json& payload) {
  if (view_ == nullptr) return;
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  const std::string event_text(event);
  const std::string payload_text = json_text(payload);
  g_variant_builder_add(&arguments, "{sv}", "event", g_variant_new_string(event_text.c_str()));
  g_variant_builder_add(&arguments, "{sv}", "payload", g_variant_new_string(payload_text.c_str()));
  webkit_web_view_call_async_javascript_function(
      view_, "window.__VANTORIX_IPC__ && window.__VANTORIX_IPC__.deliver(event, JSON.parse(payload));", -1,
      g_variant_builder_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
}

// GTK emits "destroy" during this call, so on_destroy has run by the time it returns. No
// delete-event is sent, so the page is not asked again.
void MainWindow::destroy() {
  if (window_ != nullptr) gtk_widget_destroy(window_);
}

// TRUE stops GTK's default action and keeps the window open until destroy() is called; FALSE lets
// GTK destroy it, which leads to on_destroy.
gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // While the page takes the close request and can still answer it, the page decides.
  if (window->web_process_alive_ && window->listeners_.contains(std::string(kCloseRequestedEvent))) {
    window->emit(kCloseRequestedEvent, nullptr);
    return TRUE;
  }
  return FALSE;
}

void MainWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  window->window_ = nullptr;
  window->view_ = nullptr;
  // The callback is moved out before it runs, so it fires at most once and stays alive even if it
  // deletes this window. Nothing may touch the window after this call.
  if (window->on_gone_) std::exchange(window->on_gone_, nullptr)(*window);
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return window->decide_navigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision), false);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return window->decide_navigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision), true);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // Nothing is downloaded into the window.
      if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

bool MainWindow::decide_navigation(WebKitNavigationPolicyDecision* decision, bool new_window) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri == nullptr ? std::string() : uri;
  const bool link_click = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  const bool meta_or_alt = (modifiers & (GDK_META_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) != 0;
  const bool ctrl_or_shift = (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
  const bool user_gesture = webkit_navigation_action_is_user_gesture(action);

  // A link meant for a new window, or clicked with Ctrl or Shift, goes to the desktop's default
  // handler when it is an outside address.
  if ((new_window || (link_click && ctrl_or_shift)) && user_gesture && !meta_or_alt && is_outside_link(target)) {
    // A failed launch is only logged; the navigation is refused either way.
    if (auto opened = open_with_default_handler(target); !opened) log::warn(log::kShell, opened.error());
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return true;
  }
  // The view never opens a second window and never leaves the application's own pages.
  if (new_window || url_origin(target) != kAppOrigin) {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return true;
  }
  return false;
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  if (event == WEBKIT_LOAD_COMMITTED) {
    // A new document has none of the old one's listeners.
    window->listeners_.clear();
    // A load after a crash runs in a new web process, so from here the page can answer close
    // requests again.
    window->web_process_alive_ = true;
  }
}

gboolean MainWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // From now on on_delete lets the window close at once instead of waiting for a page that cannot
  // reply.
  window->web_process_alive_ = false;
  window->listeners_.clear();
  return FALSE;
}

// Null refuses the page a new web view, which also covers requests that get past the policy
// decision.
GtkWidget* MainWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean MainWindow::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                     gpointer) {
  const std::string kept = keep_editing_items(menu);
  log::debug(log::kShell, "context menu: " + (kept.empty() ? std::string("none shown") : kept));
  return kept.empty() ? TRUE : FALSE;  // TRUE: handled, no menu
}

}  // namespace vantorix::shell
