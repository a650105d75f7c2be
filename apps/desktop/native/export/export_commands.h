#pragma once
// The data export's commands: export_begin lets the user pick a parent folder, makes a fresh
// export folder in it and opens a run for it; export_write writes one file (or a piece of one)
// below the folder of the run it names, export_reveal shows that folder in the file manager.
// Rejections are error keys that the page translates.

#include "export/export_state.h"
#include "shell/application.h"
#include "shell/command.h"
#include "shell/file_manager.h"
#include "shell/save_dialog.h"

#include <asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vantorix {

inline constexpr std::string_view kExportFolderFailed = "export.folderFailed";
inline constexpr std::string_view kExportWriteFailed = "export.writeFailed";
inline constexpr std::string_view kExportRevealFailed = "export.revealFailed";

// Logs the failure (WARN, "{key}: {error}") and answers the key as the rejection text.
std::string log_export_failure(std::string_view key, std::string_view error);

using FolderChooser = std::function<asio::awaitable<shell::SaveDialogResult>()>;

// How a folder is shown: revealed in the file manager, else opened with the default handler.
struct FolderShower {
  std::function<asio::awaitable<shell::OpenResult>(std::filesystem::path)> reveal;
  std::function<shell::OpenResult(const std::filesystem::path&)> open;
};

// The bodies, with the dialog and the desktop passed in so that they can be driven directly.
// export_begin answers {"folder": its path, "run": the new run's id}, or null when cancelled; the
// run it opens ends the one before.
asio::awaitable<CommandResult> export_begin(ExportState& state, std::string name, FolderChooser choose);
// The headers: "run" (the run's id), "path" (percent-encoded), "offset" (where the piece goes,
// 0 when absent) and "size" (the whole file's size; absent when this piece ends the file).
asio::awaitable<CommandResult> export_write(ExportState& state, const shell::Invocation& invocation);
asio::awaitable<CommandResult> export_reveal(ExportState& state, std::uint64_t run, FolderShower shower);
// Ends the run under way: its unfinished file is removed, and its pieces and its reveal are
// refused from now on.
asio::awaitable<void> forget_export_folder(ExportState& state);

asio::awaitable<CommandResult> export_begin_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> export_write_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> export_reveal_command(shell::Application& app, shell::Invocation invocation);

}  // namespace vantorix
