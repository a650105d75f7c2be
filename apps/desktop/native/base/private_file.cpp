#include "base/private_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>

namespace vantorix {
namespace {

namespace fs = std::filesystem;

std::string os_error_text(int code = errno) { return std::system_category().message(code); }

constexpr std::string_view kNotRegular = "not a regular file";
// The characters and the length of a temporary's suffix, as mkstemp makes them.
constexpr std::string_view kSuffixCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
// What Linux file systems take for one name (NAME_MAX), in bytes.
constexpr std::size_t kMaxNameBytes = 255;
// How many links a path may pass through before the chain counts as a loop (Linux's own limit).
constexpr int kMaxLinks = 40;

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::expected<std::string, std::string> random_suffix() {
  std::array<unsigned char, kSuffixLength> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(os_error_text());
    filled += static_cast<std::size_t>(got);
  }
  std::string suffix;
  for (unsigned char byte : bytes) suffix += kSuffixCharacters[byte % kSuffixCharacters.size()];
  return suffix;
}

struct Temporary {
  int fd;
  std::string path;
};

// A new file beside the target, created exclusively as a plain create with that mode would be.
// Its name is the target's, cut where the suffix would make it too long for the file system.
std::expected<Temporary, std::string> create_temporary(const fs::path& target, mode_t create_mode) {
  constexpr int kAttempts = 100;
  std::string stem = target.filename().string();
  stem.resize(std::min(stem.size(), kMaxNameBytes - 1 - kSuffixLength));
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto suffix = random_suffix();
    if (!suffix) return std::unexpected(suffix.error());
    std::string path = (target.parent_path() / (stem + "." + *suffix)).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode);
    if (fd >= 0) return Temporary{fd, std::move(path)};
    if (errno != EEXIST) return std::unexpected(os_error_text());
  }
  return std::unexpected(os_error_text(EEXIST));
}

// Writes a temporary beside the target, syncs it and renames it over the target; exact_mode, when
// given, is set before a byte is written. On failure the temporary is removed.
std::expected<void, std::string> write_and_rename(const fs::path& target, std::string_view content, mode_t create_mode,
                                                  std::optional<mode_t> exact_mode) {
  auto temporary = create_temporary(target, create_mode);
  if (!temporary) return std::unexpected(temporary.error());
  const int fd = temporary->fd;
  const bool written = (!exact_mode || ::fchmod(fd, *exact_mode) == 0) && write_all(fd, content) && ::fsync(fd) == 0;
  std::string failure = written ? std::string() : os_error_text();
  if (::close(fd) != 0 && failure.empty()) failure = os_error_text();
  if (failure.empty() && std::rename(temporary->path.c_str(), target.c_str()) != 0) failure = os_error_text();
  if (failure.empty()) return {};
  ::unlink(temporary->path.c_str());
  return std::unexpected(failure);
}

// The path that a chain of symbolic links at the path leads to; the path itself when it is no link.
std::expected<fs::path, std::string> follow_links(fs::path path) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::error_code error;
    fs::path next = fs::read_symlink(path, error);
    if (error) return std::unexpected(error.message());
    path = next.is_absolute() ? std::move(next) : path.parent_path() / next;
  }
  return std::unexpected(os_error_text(ELOOP));
}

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

// A piece past the start continues the file where it ends: the file holds exactly offset bytes
// (no piece lost or sent twice), and the write goes there.
std::string continuation_failure(int fd, std::uint64_t offset) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return os_error_text();
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size != offset) {
    return "it holds " + std::to_string(size) + " bytes, not the " + std::to_string(offset) + " this piece follows";
  }
  if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) return os_error_text();
  return {};
}

bool is_temporary_name(std::string_view name, std::string_view target_name) {
  if (name.size() != target_name.size() + 1 + kSuffixLength || !name.starts_with(target_name)) return false;
  if (name[target_name.size()] != '.') return false;
  return std::all_of(name.end() - kSuffixLength, name.end(),
                     [](char c) { return kSuffixCharacters.find(c) != std::string_view::npos; });
}

}  // namespace

std::expected<void, std::string> write_private_file(const fs::path& target, std::string_view content) {
  return replace_file_atomically(target, content, 0600);
}

std::expected<void, std::string> replace_file_atomically(const fs::path& target, std::string_view content,
                                                         mode_t mode) {
  return write_and_rename(target, content, 0600, mode);
}

std::expected<void, std::string> save_file_atomically(const fs::path& chosen, std::string_view content) {
  auto target = follow_links(chosen);
  if (!target) return std::unexpected(target.error());
  struct stat existing {};
  if (::lstat(target->c_str(), &existing) != 0) {
    if (errno != ENOENT) return std::unexpected(os_error_text());
    return write_and_rename(*target, content, 0666, std::nullopt);
  }
  if (S_ISDIR(existing.st_mode)) return std::unexpected(os_error_text(EISDIR));
  if (!S_ISREG(existing.st_mode)) return std::unexpected(std::string(kNotRegular));
  return write_and_rename(*target, content, 0600, existing.st_mode & 07777);
}

std::expected<void, std::string> write_file_at(int folder_fd, const std::string& name, std::uint64_t offset,
                                               std::string_view content) {
  const int start = offset == 0 ? O_CREAT | O_TRUNC : 0;
  const int fd = ::openat(folder_fd, name.c_str(), O_WRONLY | start | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0666);
  // A FIFO without a reader refuses a non-blocking open for writing.
  if (fd < 0) return std::unexpected(errno == ENXIO ? std::string(kNotRegular) : os_error_text());
  std::string failure = regular_file_failure(fd);
  if (failure.empty() && offset != 0) failure = continuation_failure(fd, offset);
  bool written_part = false;
  if (failure.empty() && !write_all(fd, content)) {
    failure = os_error_text();
    written_part = true;
  }
  if (::close(fd) != 0 && failure.empty()) {
    failure = os_error_text();
    written_part = true;
  }
  if (failure.empty()) return {};
  // A file cut off part-way (a full disk) would pass for the whole one.
  if (written_part) ::unlinkat(folder_fd, name.c_str(), 0);
  return std::unexpected(failure);
}

void remove_replacement_leftovers(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string target_name = target.filename().string();
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const fs::path& path = entry->path();
    if (!is_temporary_name(path.filename().string(), target_name)) continue;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) continue;
    ::unlink(path.c_str());
  }
}

}  // namespace vantorix
