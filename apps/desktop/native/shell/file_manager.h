#pragma once
// Showing local files and folders on the desktop: revealed in the file manager, or opened with
// the default handler.

#include <asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <string>

namespace vantorix::shell {

using OpenResult = std::expected<void, std::string>;

// Asks the desktop's file manager (its FileManager1 service on the session bus) to show the item
// selected in its folder. Fails with the error's text.
asio::awaitable<OpenResult> reveal_in_file_manager(std::filesystem::path item);

// Opens the local path with the desktop's default handler; fails with the system's text.
OpenResult open_path_with_default_handler(const std::filesystem::path& path);

}  // namespace vantorix::shell
