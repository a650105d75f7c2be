#pragma once
// The export under way: export_begin opens a run with a folder of its own, export_write and
// export_reveal name the run they belong to, and logout or the next export_begin end it.

#include "base/async_mutex.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

namespace vantorix {

struct ExportRun {
  std::uint64_t id = 0;
  std::filesystem::path folder;
  // The files begun and not yet whole (relative to the folder), with the pieces of each being
  // written now: a run that ends or moves on before a file is whole takes it away, so that no
  // cut-off file passes for a whole one.
  std::map<std::filesystem::path, unsigned> unfinished;
};

struct ExportRuns {
  // Ids are never given twice while the application runs, so a piece of an ended run stays refused.
  std::uint64_t last_id = 0;
  std::optional<ExportRun> current;
};

struct ExportState {
  AsyncLocked<ExportRuns> runs;
};

}  // namespace vantorix
