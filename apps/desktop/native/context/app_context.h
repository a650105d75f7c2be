#pragma once
// The fixed description of the desktop application that the shell is built from: product
// settings, the window "main", the content security policy, the updater settings, the icon, the
// permissions of the shell's own commands and the embedded web application.

#include "context/assets.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantorix {

struct WindowConfig {
  std::string label;
  std::string start_page;
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool create_at_start = true;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string public_key;
};

struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, four 8-bit channels a pixel
};

// A plugin command that a window may invoke, bound to a window label pattern.
struct AllowedCommand {
  std::string_view name;
  std::string_view window;
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
  UpdaterSettings updater;
  WindowIcon default_icon;
  std::vector<AllowedCommand> allowed_commands;
  // The addresses that plugin:opener|open_url may open ("*" matches any text).
  std::vector<std::string> opener_scope;
  const AssetTable* assets = nullptr;
};

inline constexpr std::string_view kProductName = "Vantorix";
inline constexpr std::string_view kIdentifier = "app.vantorix.desktop";
inline constexpr std::string_view kMainWindow = "main";

AppContext build_app_context();

// The content security policy for the given API and document-storage addresses; each address
// stands in it as its origin.
std::string content_security_policy(std::string_view api_url, std::string_view documents_url);

// "scheme://host[:port]" of an absolute URL, lower-cased; empty when the text has no scheme and host.
std::string url_origin(std::string_view url);

// The product icon, 32 by 32 RGBA.
WindowIcon product_icon();

}  // namespace vantorix
