#include "export/export_commands.h"

#include "app/command_args.h"
#include "export/export_files.h"
#include "export/export_path.h"
#include "shell/file_thread.h"
#include "shell/log.h"
#include "shell/utf8.h"

#include <charconv>
#include <optional>

namespace vantorix {
namespace {

namespace fs = std::filesystem;

// The export folder as it is now; the lock is held only for the copy, never for file work.
asio::awaitable<std::optional<fs::path>> current_folder(ExportState& state) {
  auto folder = co_await state.folder.lock();
  co_return *folder;
}

// The file's path below the export folder, from the request's "path" header.
std::expected<fs::path, std::string> requested_path(const shell::Invocation& invocation) {
  const auto header = invocation.headers.find("path");
  if (header == invocation.headers.end()) return std::unexpected("no path header");
  return export_relative_path(header->second);
}

// Where in the file the body goes, from the "offset" header in decimal digits: the page sends a
// large file in pieces, each where the one before ended. Without the header, the file whole.
std::optional<std::uint64_t> requested_offset(const shell::Invocation& invocation) {
  const auto header = invocation.headers.find("offset");
  if (header == invocation.headers.end()) return 0;
  const std::string& text = header->second;
  std::uint64_t offset = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), offset);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return offset;
}

}  // namespace

std::string log_export_failure(std::string_view key, std::string_view error) {
  std::string text(key);
  log::warn(log::kExport, text + ": " + std::string(error));
  return text;
}

asio::awaitable<CommandResult> export_begin(ExportState& state, std::string name, FolderChooser choose) {
  auto chosen = co_await choose();
  if (!chosen) co_return reject(log_export_failure(kExportFolderFailed, chosen.error()));
  if (!*chosen) co_return nlohmann::json(nullptr);
  // Named, not a temporary inside co_await: g++ 12 may destroy such temporaries twice.
  auto create = [chosen = **chosen, name = std::move(name)] { return create_export_folder(chosen, name); };
  auto created = co_await shell::on_file_thread(std::move(create));
  if (!created) co_return reject(log_export_failure(kExportFolderFailed, created.error()));
  {
    auto folder = co_await state.folder.lock();
    *folder = *created;
  }
  co_return nlohmann::json(to_utf8_lossy(created->string()));
}

asio::awaitable<CommandResult> export_write(ExportState& state, const shell::Invocation& invocation) {
  // A malformed request is the page's fault, not the disk's: rejected without a record.
  const auto* body = std::get_if<Bytes>(&invocation.payload);
  if (body == nullptr) co_return reject(std::string(kExportWriteFailed));
  auto relative = requested_path(invocation);
  if (!relative) co_return reject(std::string(kExportWriteFailed));
  const auto offset = requested_offset(invocation);
  if (!offset) co_return reject(std::string(kExportWriteFailed));
  auto folder = co_await current_folder(state);
  if (!folder) co_return reject(std::string(kExportWriteFailed));
  auto write = [folder = std::move(*folder), relative = std::move(*relative), offset = *offset,
                content = std::string(reinterpret_cast<const char*>(body->data()), body->size())] {
    return write_export_file(folder, relative, offset, content);
  };
  auto written = co_await shell::on_file_thread(std::move(write));
  if (!written) co_return reject(log_export_failure(kExportWriteFailed, written.error()));
  co_return nlohmann::json(nullptr);
}

asio::awaitable<void> forget_export_folder(ExportState& state) {
  auto folder = co_await state.folder.lock();
  *folder = std::nullopt;
}

asio::awaitable<CommandResult> export_reveal(ExportState& state, FolderShower shower) {
  auto folder = co_await current_folder(state);
  if (!folder) co_return reject(std::string(kExportRevealFailed));
  auto resolve = [folder = *folder]() -> std::expected<fs::path, std::string> {
    std::error_code error;
    fs::path canonical = fs::canonical(folder, error);
    if (error) return std::unexpected("cannot resolve " + folder.string() + ": " + error.message());
    return canonical;
  };
  auto canonical = co_await shell::on_file_thread(std::move(resolve));
  std::string reveal_error;
  if (!canonical) {
    reveal_error = canonical.error();
  } else {
    auto revealed = co_await shower.reveal(*canonical);
    if (revealed) co_return nlohmann::json(nullptr);
    reveal_error = revealed.error();
  }
  log::warn(log::kExport, "export: reveal: " + reveal_error);
  auto opened = shower.open(*folder);
  if (!opened) co_return reject(log_export_failure(kExportRevealFailed, opened.error()));
  co_return nlohmann::json(nullptr);
}

asio::awaitable<CommandResult> export_begin_command(shell::Application& app, shell::Invocation invocation) {
  CommandArgs args("export_begin", invocation);
  auto name = args.text("name");
  if (!name) co_return reject(name.error());
  co_return co_await export_begin(app.state<ExportState>(), std::move(*name), shell::choose_folder);
}

asio::awaitable<CommandResult> export_write_command(shell::Application& app, shell::Invocation invocation) {
  co_return co_await export_write(app.state<ExportState>(), invocation);
}

asio::awaitable<CommandResult> export_reveal_command(shell::Application& app, shell::Invocation) {
  FolderShower shower{shell::reveal_in_file_manager, shell::open_path_with_default_handler};
  co_return co_await export_reveal(app.state<ExportState>(), std::move(shower));
}

}  // namespace vantorix
