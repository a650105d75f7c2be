#pragma once
// File and folder names made safe for any desktop file system: the export folder's name and each
// component of an exported file's path.

#include <optional>
#include <string>
#include <string_view>

namespace vantorix {

inline constexpr std::size_t kMaxComponentLength = 120;

// The name cut to its first 120 characters, control characters and / \ : * ? " < > | made "_",
// white space trimmed and trailing points dropped; none when nothing usable is left (empty, "."
// or ".."). The name must be well-formed UTF-8.
std::optional<std::string> clean_path_component(std::string_view name);

}  // namespace vantorix
