#pragma once
// The desktop's native save and folder dialogs, modal over the main window. They run on the main
// thread (GTK calls belong there); the awaiting task is resumed from the dialog's response, so the
// runtime stays free meanwhile. One is open at a time: a dialog asked for meanwhile waits its turn.

#include <asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

typedef struct _GtkWindow GtkWindow;

namespace vantorix::shell {

// One file filter: its label and the one extension (without the point) that it accepts.
struct FileFilter {
  std::string label;
  std::string extension;
};

struct SaveDialogRequest {
  std::string suggested_name;
  std::optional<FileFilter> filter;
};

// The chosen path, none when the user cancelled; fails with the dialog's own error.
using SaveDialogResult = std::expected<std::optional<std::filesystem::path>, std::string>;

asio::awaitable<SaveDialogResult> choose_save_path(SaveDialogRequest request);

// The window the dialogs belong to (none once it is gone). Main thread only.
void set_dialog_parent(GtkWindow* window);

// A folder chosen in the dialog with its default settings (no title, no start folder); none when
// the user cancelled; fails with the dialog's own error, such as a folder that is not local.
asio::awaitable<SaveDialogResult> choose_folder();

}  // namespace vantorix::shell
