#include "bridge/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

namespace vantorix {
namespace {

std::string os_error_text() { return std::system_category().message(errno); }

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

constexpr std::string_view kNotRegular = "not a regular file";

// The descriptor was opened without blocking, so that a FIFO or a device in the file's place never
// holds the writer: such a file is refused, and a regular one is written as usual.
std::string regular_file_failure(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return os_error_text();
  if (!S_ISREG(status.st_mode)) return std::string(kNotRegular);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return os_error_text();
  return {};
}

// Writes the content to a descriptor newly opened with O_NONBLOCK (a negative one is the open's
// failure) and closes it.
std::expected<void, std::string> write_and_close(int fd, std::string_view content) {
  // A FIFO without a reader refuses a non-blocking open for writing.
  if (fd < 0) return std::unexpected(errno == ENXIO ? std::string(kNotRegular) : os_error_text());
  std::string failure = regular_file_failure(fd);
  if (failure.empty() && !write_all(fd, content)) failure = os_error_text();
  if (::close(fd) != 0 && failure.empty()) failure = os_error_text();
  if (failure.empty()) return {};
  return std::unexpected(failure);
}

}  // namespace

std::expected<void, std::string> write_private_file(const std::filesystem::path& target, std::string_view content) {
  return replace_file_atomically(target, content, 0600);
}

std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target, std::string_view content,
                                                         mode_t mode) {
  std::string pattern = target.string() + ".XXXXXX";
  std::vector<char> temp_name(pattern.begin(), pattern.end());
  temp_name.push_back('\0');
  // mkstemp creates the file exclusively with mode 0600.
  const int fd = ::mkstemp(temp_name.data());
  if (fd < 0) return std::unexpected(os_error_text());
  const bool written = ::fchmod(fd, mode) == 0 && write_all(fd, content) && ::fsync(fd) == 0;
  std::string failure = written ? std::string() : os_error_text();
  if (::close(fd) != 0 && failure.empty()) failure = os_error_text();
  if (failure.empty() && std::rename(temp_name.data(), target.c_str()) != 0) failure = os_error_text();
  if (failure.empty()) return {};
  ::unlink(temp_name.data());
  return std::unexpected(failure);
}

std::expected<void, std::string> write_whole_file(const std::filesystem::path& target, std::string_view content) {
  return write_and_close(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666), content);
}

std::expected<void, std::string> write_whole_file_at(int folder_fd, const std::string& name, std::string_view content) {
  return write_and_close(
      ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0666),
      content);
}

}  // namespace vantorix
