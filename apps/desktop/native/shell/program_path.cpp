#include "shell/program_path.h"

#include "shell/utf8.h"

#include <cstdlib>
#include <system_error>

namespace vantorix::shell {

std::expected<std::filesystem::path, std::string> program_path() {
  const char* image = std::getenv("APPIMAGE");
  if (image != nullptr && is_valid_utf8(image)) return std::filesystem::path(image);
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(error.message());
  return executable;
}

}  // namespace vantorix::shell
