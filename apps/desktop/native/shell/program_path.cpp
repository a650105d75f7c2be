#include "shell/program_path.h"

#include "base/utf8.h"

#include <cstdlib>
#include <system_error>

namespace vantorix::shell {
namespace {

std::expected<std::filesystem::path, std::string> read_executable_path() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("cannot read /proc/self/exe: " + error.message());
  return executable;
}

// Read as the process starts: once an update or a package upgrade has put a new file in the
// program's place, the kernel answers the old one's path with " (deleted)" appended.
const std::expected<std::filesystem::path, std::string> kExecutableAtStart = read_executable_path();

}  // namespace

std::expected<std::filesystem::path, std::string> program_path() {
  const char* image = std::getenv("APPIMAGE");
  if (image != nullptr && is_valid_utf8(image)) return std::filesystem::path(image);
  return kExecutableAtStart;
}

}  // namespace vantorix::shell
