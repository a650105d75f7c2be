#include "app/save_file_command.h"

#include "base/file_thread.h"
#include "base/private_file.h"
#include "base/utf8.h"
#include "shell/command_args.h"

namespace vantorix {

std::optional<std::string> file_extension(std::string_view name) {
  const auto point = name.rfind('.');
  if (point == std::string_view::npos || point + 1 == name.size()) return std::nullopt;
  return std::string(name.substr(point + 1));
}

shell::SaveDialogRequest save_dialog_request(std::string name) {
  shell::SaveDialogRequest request{.suggested_name = std::move(name), .filter = std::nullopt};
  if (auto extension = file_extension(request.suggested_name))
    request.filter = shell::FileFilter{*extension, *extension};
  return request;
}

asio::awaitable<CommandResult> save_file(std::string name, Bytes bytes, SavePathChooser choose) {
  // Named, not a temporary inside co_await: g++ 12 may destroy such temporaries twice.
  shell::SaveDialogRequest request = save_dialog_request(std::move(name));
  auto chosen = co_await choose(std::move(request));
  if (!chosen) co_return reject(chosen.error());
  if (!*chosen) co_return nlohmann::json(false);
  auto write = [path = **chosen, bytes = std::move(bytes)] {
    return save_file_atomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  auto written = co_await on_file_thread(std::move(write));
  // The path goes into the rejection as text the page can show, whatever bytes it is made of.
  if (!written) co_return reject("cannot write " + to_utf8_lossy((*chosen)->string()) + ": " + written.error());
  co_return nlohmann::json(true);
}

asio::awaitable<CommandResult> save_file_command(shell::Application&, shell::Invocation invocation) {
  // The page shows this text to the user ("The file couldn't be saved: …"): the reason, not the
  // arguments; a document above the cap gets a key, which the page shows in the user's language.
  if (const auto* refused = std::get_if<shell::RefusedBody>(&invocation.payload)) {
    co_return reject(refused->above_cap ? std::string(kSaveTooLarge) : refused->reason);
  }
  // The document is the raw body, its name the "name" header: bytes cross from the page as they are.
  CommandArgs args("save_file", invocation);
  auto name = args.header_text("name");
  if (!name) co_return reject(name.error());
  auto* bytes = std::get_if<Bytes>(&invocation.payload);
  if (bytes == nullptr) co_return reject(args.invalid("bytes", "expected the request body as raw bytes"));
  co_return co_await save_file(std::move(*name), std::move(*bytes), shell::choose_save_path);
}

}  // namespace vantorix
