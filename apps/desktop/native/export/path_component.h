#pragma once
// File and folder names made safe for any desktop file system: the export folder's name and each
// component of an exported file's path.

#include <optional>
#include <string>
#include <string_view>

namespace vantorix {

inline constexpr std::size_t kMaxComponentLength = 120;
// What Linux file systems take for one name (NAME_MAX), in bytes of UTF-8.
inline constexpr std::size_t kMaxComponentBytes = 255;

// The name with control characters and / \ : * ? " < > | made "_", cut to its first 120
// characters and 255 bytes (a cut keeps an extension such as ".pdf"), white space trimmed and
// trailing points dropped; none when nothing usable is left (empty, "." or ".."). The name must be
// well-formed UTF-8.
std::optional<std::string> clean_path_component(std::string_view name);

// A clean name with a suffix such as " (2)" after it, the name cut at the end of a character where
// the whole would pass 255 bytes.
std::string with_suffix_within_limits(std::string_view name, std::string_view suffix);

}  // namespace vantorix
