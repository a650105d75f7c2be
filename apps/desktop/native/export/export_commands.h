#pragma once
// The data export's commands: export_begin lets the user pick a parent folder and makes a fresh
// export folder in it, export_write writes one file below that folder, export_reveal shows the
// folder in the file manager. Rejections are error keys that the page translates.

#include "app/command.h"
#include "export/export_state.h"
#include "shell/application.h"
#include "shell/file_manager.h"
#include "shell/save_dialog.h"

#include <asio/awaitable.hpp>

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
asio::awaitable<CommandResult> export_begin(ExportState& state, std::string name, FolderChooser choose);
asio::awaitable<CommandResult> export_write(ExportState& state, const shell::Invocation& invocation);
asio::awaitable<CommandResult> export_reveal(ExportState& state, FolderShower shower);
// Forgets the export folder: the next export_write and export_reveal are refused until an export_begin.
asio::awaitable<void> forget_export_folder(ExportState& state);

asio::awaitable<CommandResult> export_begin_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> export_write_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> export_reveal_command(shell::Application& app, shell::Invocation invocation);

}  // namespace vantorix
