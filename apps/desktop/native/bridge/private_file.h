#pragma once
// Writing a file that holds a secret: readable by the user alone, and replaced atomically so that
// a reader sees either the old content or the whole new one.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantorix {

// Writes a temporary file (mode 0600) beside the target, syncs it and renames it over the
// target. Fails with the operating system's text.
std::expected<void, std::string> write_private_file(const std::filesystem::path& target, std::string_view content);

}  // namespace vantorix
