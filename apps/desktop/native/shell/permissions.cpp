/*
 * Answers permission questions by wildcard matching: both checks return true at the first entry
 * that matches, so an empty list permits nothing.
 */
#include "shell/permissions.h"

namespace vantorix::shell {

bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p, ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and the rest is retried: for "a*c"
      // on "abbbc", resume moves from 1 to 4, where the "c" matches.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool is_allowed_command(std::span<const AllowedCommand> allowed, std::string_view name, std::string_view window) {
  for (const auto& entry : allowed) {
    if (entry.name == name && glob_match(entry.window, window)) return true;
  }
  return false;
}

bool in_opener_scope(std::span<const std::string> scope, std::string_view url) {
  for (const auto& pattern : scope) {
    if (glob_match(pattern, url)) return true;
  }
  return false;
}

}  // namespace vantorix::shell
