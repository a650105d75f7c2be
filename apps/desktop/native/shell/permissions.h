#pragma once
// The permission checks of the shell's own commands: the window's allow-list and the opener's
// address scope. No GTK here, so they are tested on their own.

#include "context/app_context.h"

#include <span>
#include <string_view>

namespace vantorix::shell {

// Whether a window may invoke the plugin command: an entry with that name whose window pattern
// ("*" matches any text) matches the window's label.
bool is_allowed_command(std::span<const AllowedCommand> allowed, std::string_view name, std::string_view window);

// Whether an address matches one of the scope's patterns ("*" matches any text).
bool in_opener_scope(std::span<const std::string> scope, std::string_view url);

// Glob match where "*" stands for any text, everything else for itself.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace vantorix::shell
