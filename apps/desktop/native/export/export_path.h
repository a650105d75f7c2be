#pragma once
// The path of an exported file as the page sends it: the components, each URI-component encoded,
// joined by "/". Only clean relative names are accepted, so that a file can land nowhere but
// below the export folder.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantorix {

// The relative path that the header names; fails with the reason when the header has anything
// but visible ASCII and tabs, a bad escape, ill-formed UTF-8, "\" or ":", or a component that is
// empty or not already clean.
std::expected<std::filesystem::path, std::string> export_relative_path(std::string_view header);

}  // namespace vantorix
