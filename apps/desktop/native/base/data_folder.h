#pragma once
// Where the desktop process and the `mcp` process find each other: the per-user data folder of the
// application and the rendezvous file in it.

#include <filesystem>
#include <optional>

namespace vantorix {

inline constexpr const char* kAppIdentifier = "app.vantorix.desktop";
inline constexpr const char* kRendezvousFileName = "assistant.json";

// The XDG data directory (XDG_DATA_HOME when absolute, else ~/.local/share) joined with the
// application identifier; none when no home directory can be found either.
std::optional<std::filesystem::path> data_folder();

// The data folder joined with assistant.json; none when there is no data folder.
std::optional<std::filesystem::path> rendezvous_path();

// Deletes the rendezvous file and what a killed write of it left; a missing file or any other
// failure is ignored. Call it only while no write of the file runs.
void remove_rendezvous_file();

}  // namespace vantorix
