#pragma once
// The current export folder, set by export_begin and read by export_write and export_reveal.

#include "app/async_mutex.h"

#include <filesystem>
#include <optional>

namespace vantorix {

struct ExportState {
  AsyncLocked<std::optional<std::filesystem::path>> folder;
};

}  // namespace vantorix
