#pragma once
// Writing files whole. A file that holds a secret is readable by the user alone and replaced
// atomically, so that a reader sees either the old content or the whole new one; a program file
// is replaced atomically with the permissions it needs.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantorix {

// Writes a temporary file (mode 0600) beside the target, syncs it and renames it over the
// target. Fails with the operating system's text.
std::expected<void, std::string> write_private_file(const std::filesystem::path& target, std::string_view content);

// The same with the given permissions on the new file.
std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target, std::string_view content,
                                                         mode_t mode);

// Creates the file or cuts an existing one to nothing (keeping its permissions), then writes the
// content. Anything but a regular file at the target (a FIFO, a device) is refused with "not a
// regular file" and never waited on. Fails with the operating system's text.
std::expected<void, std::string> write_whole_file(const std::filesystem::path& target, std::string_view content);

// The same for a file of the open folder, refusing to follow a symbolic link at that name.
std::expected<void, std::string> write_whole_file_at(int folder_fd, const std::string& name, std::string_view content);

}  // namespace vantorix
