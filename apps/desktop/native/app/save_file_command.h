#pragma once
// save_file: saves a document that the web application made (an invoice or report PDF) where
// the user chooses in the desktop's save dialog. Answers true when written, false when the user
// cancelled; rejects with the error's text (a document larger than a request body may be: the key
// save.tooLarge), leaving a file that was there as it was. Nothing is logged.

#include "shell/application.h"
#include "shell/command.h"
#include "shell/save_dialog.h"

#include <asio/awaitable.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantorix {

inline constexpr std::string_view kSaveTooLarge = "save.tooLarge";

// The text after the last "." of the name, none when there is no "." or it is the last character.
std::optional<std::string> file_extension(std::string_view name);

// The dialog for a name: the name suggested, and one filter for its extension when it has one.
shell::SaveDialogRequest save_dialog_request(std::string name);

using SavePathChooser = std::function<asio::awaitable<shell::SaveDialogResult>(shell::SaveDialogRequest)>;

// The body, with the dialog passed in so that it can be driven directly.
asio::awaitable<CommandResult> save_file(std::string name, Bytes bytes, SavePathChooser choose);

asio::awaitable<CommandResult> save_file_command(shell::Application& app, shell::Invocation invocation);

}  // namespace vantorix
