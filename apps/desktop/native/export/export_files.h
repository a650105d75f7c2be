#pragma once
// The export's files on disk: a fresh folder for each export, and files written below it without
// ever leaving it.

#include <cstdint>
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

// Writes the content at the offset of the file at the relative path below the folder, creating
// missing folders on the way. At offset 0 the file is created or replaced; past 0 the content is
// the next piece of the file, which must end there. A symbolic link on the way is refused, so
// nothing is written outside the folder. Fails with the system's text.
std::expected<void, std::string> write_export_file(const std::filesystem::path& folder,
                                                   const std::filesystem::path& relative, std::uint64_t offset,
                                                   std::string_view content);

// Removes the file at the relative path below the folder, if it is there, following no link on
// the way. Fails with the system's text.
std::expected<void, std::string> remove_export_file(const std::filesystem::path& folder,
                                                    const std::filesystem::path& relative);

}  // namespace vantorix
