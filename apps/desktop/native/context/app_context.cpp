/*
 * Assembles the AppContext that describes the application: its identity, its one window, the
 * content security policy, the updater, the allowed plugin commands and the embedded assets. Fixed
 * values come from constants, while the server addresses and the updater key are read from the
 * compiled-in configuration text. The addresses reach the policy through url_origin, which cuts
 * each down to its origin, and content_security_policy, which adds those to the permitted
 * connections.
 */
#include "context/app_context.h"

#include "base/version.h"
#include "context/config.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace vantorix {
namespace {

// The plugin commands that the window "main" may invoke: the default sets of the core groups and
// of the log, opener, store and updater plugins, plus destroy of the window group.
constexpr std::string_view kAllowedCommands[] = {
    // app
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows",
    "plugin:app|version",
    "plugin:app|app_shell_version",
    // event
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    // image
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    // log
    "plugin:log|log",
    // menu
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    // opener
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    // path
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:path|resolve_external_bin",
    // resources
    "plugin:resources|close",
    // store
    "plugin:store|clear",
    "plugin:store|delete",
    "plugin:store|entries",
    "plugin:store|get",
    "plugin:store|get_store",
    "plugin:store|has",
    "plugin:store|keys",
    "plugin:store|length",
    "plugin:store|load",
    "plugin:store|reload",
    "plugin:store|reset",
    "plugin:store|save",
    "plugin:store|set",
    "plugin:store|values",
    // tray
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_templated",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_native_icon",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_show_menu_on_right_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:tray|show_menu",
    // updater
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|download_and_install",
    "plugin:updater|install",
    // webview
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    // window
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|destroy",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|theme",
    "plugin:window|title",
};

// A missing key, a value that is not a string and a config that is not an object all give the
// empty string, so callers cannot tell them apart.
std::string text_member(const nlohmann::json& config, const char* key) {
  auto it = config.find(key);
  return it != config.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Cuts a URL down to scheme, host and port in lower case, or gives an empty string when it has no
// scheme or no host part. With the scheme HTTPS and the authority u@Host:8443, scheme_end is 5 and
// authority_start 8; the user part is dropped and the result ends in host:8443.
std::string url_origin(std::string_view url) {
  const auto scheme_end = url.find("://");
  // A text such as "mailto:x" has no "://" and so no origin; one that starts with "://" has an
  // empty scheme.
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  const auto authority_start = scheme_end + 3;
  // The authority ends at the first path, query or fragment sign, or with the text when there is
  // none.
  auto authority_end = url.find_first_of("/?#", authority_start);
  if (authority_end == std::string_view::npos) authority_end = url.size();
  std::string_view authority = url.substr(authority_start, authority_end - authority_start);
  // User information ends at the last @ of the authority. It must not reach the policy, where a
  // source is only scheme, host and port.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty()) return {};
  std::string origin(url.substr(0, authority_start));
  origin += authority;
  // Scheme and host ignore case, so one spelling is enough. The unsigned char parameter is needed
  // because tolower is undefined for negative values, which a plain char can have.
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

// Builds the policy text for the pages. Both URLs affect connect-src alone; the other directives
// are fixed.
std::string content_security_policy(std::string_view api_url, std::string_view documents_url) {
  // The page's own origin and the ipc addresses are permitted whatever the URLs are, so calls to
  // the native side do not depend on the configuration.
  std::string connect = "'self' ipc: ipc://localhost";
  for (auto url : {api_url, documents_url}) {
    // A URL without an origin adds nothing, which avoids a stray space or an empty source. Two
    // URLs with the same origin list it twice.
    if (auto origin = url_origin(url); !origin.empty()) connect += " " + origin;
  }
  // Kinds of content without a directive of their own, such as fonts, fall back to default-src.
  // 'wasm-unsafe-eval' lets scripts compile WebAssembly without also permitting eval of
  // JavaScript.
  return "default-src 'self'; connect-src " + connect +
         "; img-src 'self' blob: data:; worker-src 'self' blob:; script-src 'self' 'wasm-unsafe-eval'; "
         "style-src 'self' 'unsafe-inline'";
}

AppContext build_app_context() {
  // The false turns exceptions off: text that does not parse gives a discarded value, in which
  // text_member finds nothing, so each setting read from it is empty.
  const auto config = nlohmann::json::parse(compiled_config_text(), nullptr, false);
  AppContext context;
  context.product_name = kProductName;
  context.version = kVersion;
  context.identifier = kIdentifier;
  context.package_name = "vantorix-desktop";
  // Designated initializers must follow the order in which WindowConfig declares its fields. The
  // opening size of 1280 by 800 lies above the minimum of 900 by 600.
  context.windows.push_back(WindowConfig{
      .label = std::string(kMainWindow),
      .start_page = "index.html",
      .title = std::string(kProductName),
      .width = 1280,
      .height = 800,
      .min_width = 900,
      .min_height = 600,
      .create_at_start = true,
  });
  context.content_security_policy =
      content_security_policy(text_member(config, "api_url"), text_member(config, "documents_url"));
  // The file name is simply appended, so updates_url is expected without a slash at its end.
  context.updater.endpoints.push_back(text_member(config, "updates_url") + "/latest.json");
  context.updater.public_key = text_member(config, "updater_pubkey");
  context.default_icon = product_icon();
  // Each command is paired with the label given to the window above. Both use kMainWindow, so the
  // permissions stay with that window if the label changes.
  for (auto name : kAllowedCommands) context.allowed_commands.push_back({name, kMainWindow});
  context.opener_scope = {"mailto:*", "tel:*", "http://*", "https://*"};
  // The context keeps only a pointer here and does not own the assets, so they must outlive it.
  context.assets = &embedded_assets();
  return context;
}

}  // namespace vantorix
