#pragma once
// The release that the last successful update check found, kept for install_update.

#include "base/async_mutex.h"

#include <optional>
#include <string>

namespace vantorix {

struct KeptUpdate {
  std::string version;
  std::string url;
  std::string signature;
};

struct PendingUpdate {
  AsyncLocked<std::optional<KeptUpdate>> update;
};

}  // namespace vantorix
