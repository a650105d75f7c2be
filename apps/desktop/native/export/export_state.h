#pragma once
// The export under way: export_begin opens a run with a folder of its own, export_write and
// export_reveal name the run they belong to, and logout or the next export_begin end it.

#include "app/async_mutex.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vantorix {

struct ExportRun {
  std::uint64_t id = 0;
  std::filesystem::path folder;
  // The file whose pieces are still coming (relative to the folder): a run that ends before it is
  // whole takes it away, so that no cut-off file passes for a whole one.
  std::optional<std::filesystem::path> unfinished;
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
