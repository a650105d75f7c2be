#include "export/export_commands.h"

#include "base/file_thread.h"
#include "base/log.h"
#include "base/utf8.h"
#include "export/export_files.h"
#include "export/export_path.h"
#include "shell/command_args.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace vantorix {
namespace {

namespace fs = std::filesystem;

// A header of decimal digits, or `absent` when the request has none; none when it is malformed.
std::optional<std::uint64_t> decimal_header(const shell::Invocation& invocation, const std::string& name,
                                            std::optional<std::uint64_t> absent) {
  const auto header = invocation.headers.find(name);
  if (header == invocation.headers.end()) return absent;
  const std::string& text = header->second;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One piece of a file as the page sends it: the page sends a large file in pieces, each where the
// one before ended, with the whole file's size, so that the run knows when the file is whole.
struct Piece {
  std::uint64_t run;
  fs::path relative;
  std::uint64_t offset;
  std::string content;
  bool ends_file;
};

std::optional<Piece> requested_piece(const shell::Invocation& invocation) {
  const auto* body = std::get_if<Bytes>(&invocation.payload);
  if (body == nullptr) return std::nullopt;
  const auto run = decimal_header(invocation, "run", std::nullopt);
  const auto header = invocation.headers.find("path");
  if (!run || header == invocation.headers.end()) return std::nullopt;
  auto relative = export_relative_path(header->second);
  if (!relative) return std::nullopt;
  const auto offset = decimal_header(invocation, "offset", 0);
  if (!offset || *offset > UINT64_MAX - body->size()) return std::nullopt;
  const std::uint64_t end = *offset + body->size();
  const auto size = decimal_header(invocation, "size", end);
  if (!size || *size < end) return std::nullopt;
  return Piece{*run, std::move(*relative), *offset,
               std::string(reinterpret_cast<const char*>(body->data()), body->size()), *size == end};
}

std::string ended_run_text(std::uint64_t run) { return "the export run " + std::to_string(run) + " has ended"; }

// Takes a file that an ended or failed run left unfinished away, so that the folder holds only
// whole files; a failure to remove it is logged.
asio::awaitable<void> remove_unfinished(const fs::path& folder, const fs::path& relative) {
  auto remove = [folder, relative] { return remove_export_file(folder, relative); };
  auto removed = co_await on_file_thread(std::move(remove));
  if (!removed) log::warn(log::kExport, "export: cannot remove an unfinished file: " + removed.error());
}

// Ends the run under way, if any, and removes the files it left unfinished.
asio::awaitable<void> end_current_run(ExportState& state) {
  std::optional<ExportRun> ended;
  {
    auto runs = co_await state.runs.lock();
    ended = std::exchange(runs->current, std::nullopt);
  }
  if (!ended) co_return;
  for (const auto& file : ended->unfinished) co_await remove_unfinished(ended->folder, file.first);
}

// The folder of the run when it is the one under way.
asio::awaitable<std::optional<fs::path>> folder_of_run(ExportState& state, std::uint64_t run) {
  auto runs = co_await state.runs.lock();
  if (!runs->current || runs->current->id != run) co_return std::nullopt;
  co_return runs->current->folder;
}

// Where a piece may go: the folder of its run, or none, with whether its run was one that ended
// (a piece of a run never opened is the page's fault, not worth a record).
struct PieceStart {
  std::optional<fs::path> folder;
  bool run_ended = false;
  // The piece goes on with a file under way, rather than starting one or adding to a whole one.
  bool continues_unfinished = false;
};

// Notes the piece's file as being written in its run and answers the run's folder. A file of the
// run left unfinished, with no piece of it on its way, goes: the page has moved on from it.
asio::awaitable<PieceStart> start_piece(ExportState& state, const Piece& piece) {
  std::vector<fs::path> abandoned;
  fs::path folder;
  bool continues = false;
  {
    auto runs = co_await state.runs.lock();
    if (!runs->current || runs->current->id != piece.run) {
      co_return PieceStart{std::nullopt, piece.run != 0 && piece.run <= runs->last_id};
    }
    ExportRun& run = *runs->current;
    continues = run.unfinished.contains(piece.relative);
    std::erase_if(run.unfinished, [&](const auto& file) {
      const bool left = file.first != piece.relative && file.second == 0;
      if (left) abandoned.push_back(file.first);
      return left;
    });
    run.unfinished[piece.relative] += 1;
    folder = run.folder;
  }
  for (const auto& relative : abandoned) co_await remove_unfinished(folder, relative);
  co_return PieceStart{folder, false, continues};
}

// After the piece's write: a whole file is done with; a file that a failed write started or cut
// off, or an unfinished file of a run that ended meanwhile, is removed (a stray piece refused after
// a whole file leaves that file as it is). Answers whether the run is still the one under way.
asio::awaitable<bool> finish_piece(ExportState& state, const Piece& piece, const PieceStart& start, bool written) {
  const fs::path& folder = *start.folder;
  const bool cut_off = !written && (piece.offset == 0 || start.continues_unfinished);
  bool current = false;
  bool remove = cut_off || !piece.ends_file;
  {
    auto runs = co_await state.runs.lock();
    current = runs->current && runs->current->id == piece.run;
    if (current) {
      auto& unfinished = runs->current->unfinished;
      const auto file = unfinished.find(piece.relative);
      const bool ours = file != unfinished.end();
      remove = ours && cut_off;
      if (ours && --file->second == 0 && (!written || piece.ends_file)) unfinished.erase(file);
    }
  }
  if (remove) co_await remove_unfinished(folder, piece.relative);
  co_return current;
}

// A body refused for its size is answered with the command's own key, as the page shows it.
bool refused_body(const shell::Invocation& invocation) {
  return std::holds_alternative<shell::RefusedBody>(invocation.payload);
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
  auto created = co_await on_file_thread(std::move(create));
  if (!created) co_return reject(log_export_failure(kExportFolderFailed, created.error()));
  co_await end_current_run(state);
  std::uint64_t id = 0;
  {
    auto runs = co_await state.runs.lock();
    id = ++runs->last_id;
    runs->current = ExportRun{id, *created, {}};
  }
  co_return nlohmann::json{{"folder", to_utf8_lossy(created->string())}, {"run", id}};
}

asio::awaitable<CommandResult> export_write(ExportState& state, const shell::Invocation& invocation) {
  // A malformed request is the page's fault, not the disk's: rejected without a record.
  auto piece = requested_piece(invocation);
  if (!piece) co_return reject(std::string(kExportWriteFailed));
  const auto started = co_await start_piece(state, *piece);
  if (!started.folder) {
    if (!started.run_ended) co_return reject(std::string(kExportWriteFailed));
    co_return reject(log_export_failure(kExportWriteFailed, ended_run_text(piece->run)));
  }
  const fs::path& folder = *started.folder;
  auto write = [folder, relative = piece->relative, offset = piece->offset, content = std::move(piece->content)] {
    return write_export_file(folder, relative, offset, content);
  };
  auto written = co_await on_file_thread(std::move(write));
  const bool current = co_await finish_piece(state, *piece, started, written.has_value());
  if (!written) co_return reject(log_export_failure(kExportWriteFailed, written.error()));
  if (!current && !piece->ends_file)
    co_return reject(log_export_failure(kExportWriteFailed, ended_run_text(piece->run)));
  co_return nlohmann::json(nullptr);
}

asio::awaitable<void> forget_export_folder(ExportState& state) { co_await end_current_run(state); }

asio::awaitable<CommandResult> export_reveal(ExportState& state, std::uint64_t run, FolderShower shower) {
  auto folder = co_await folder_of_run(state, run);
  if (!folder) co_return reject(std::string(kExportRevealFailed));
  auto resolve = [folder = *folder]() -> std::expected<fs::path, std::string> {
    std::error_code error;
    fs::path canonical = fs::canonical(folder, error);
    if (error) return std::unexpected("cannot resolve " + folder.string() + ": " + error.message());
    return canonical;
  };
  auto canonical = co_await on_file_thread(std::move(resolve));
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
  if (refused_body(invocation)) co_return reject(std::string(kExportFolderFailed));
  CommandArgs args("export_begin", invocation);
  auto name = args.text("name");
  if (!name) co_return reject(name.error());
  co_return co_await export_begin(app.state<ExportState>(), std::move(*name), shell::choose_folder);
}

asio::awaitable<CommandResult> export_write_command(shell::Application& app, shell::Invocation invocation) {
  co_return co_await export_write(app.state<ExportState>(), invocation);
}

asio::awaitable<CommandResult> export_reveal_command(shell::Application& app, shell::Invocation invocation) {
  if (refused_body(invocation)) co_return reject(std::string(kExportRevealFailed));
  CommandArgs args("export_reveal", invocation);
  auto run = args.u64("run");
  if (!run) co_return reject(run.error());
  FolderShower shower{shell::reveal_in_file_manager, shell::open_path_with_default_handler};
  co_return co_await export_reveal(app.state<ExportState>(), *run, std::move(shower));
}

}  // namespace vantorix
