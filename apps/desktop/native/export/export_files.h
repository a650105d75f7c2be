#pragma once
// The export's files on disk: a fresh folder for each export, and files written below it without
// ever leaving it.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantorix {

inline constexpr std::string_view kDefaultExportName = "Vantorix";

// Creates a new folder in the chosen one, named by the cleaned name ("Vantorix" when nothing of
// it is left), with " (2)", " (3)", … added while the name is taken (a long name cut so that they
// fit). Answers the new folder; fails with the system's text.
std::expected<std::filesystem::path, std::string> create_export_folder(const std::filesystem::path& chosen,
                                                                       std::string_view name);

// Writes the content to the relative path below the folder, creating missing folders on the way
// and replacing an existing file. A symbolic link on the way is refused, so nothing is written
// outside the folder. Fails with the system's text.
std::expected<void, std::string> write_export_file(const std::filesystem::path& folder,
                                                   const std::filesystem::path& relative, std::string_view content);

}  // namespace vantorix
