/*
 * Makes a new folder for each export and writes or removes single files below it. Files are
 * reached through folder_of, which walks the relative path one open folder at a time, so each step
 * is resolved against a descriptor already held. The last component is then handled by its bare
 * name inside that descriptor. No state stays in memory between calls: what is on the disk decides
 * which name is free and whether a file is there.
 */
#include "export/export_files.h"

#include "base/private_file.h"
#include "export/path_component.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace vantorix {
namespace {

// Reads errno when called, so nothing that can set errno may come between the failed call and this
// one.
std::string os_error_text() { return std::system_category().message(errno); }

// An open folder, closed when it goes.
class FolderHandle {
 public:
  explicit FolderHandle(int fd) : fd_(fd) {}
  // The source is left with -1, so its destructor closes nothing and the descriptor is closed
  // once.
  FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // The swap gives the old descriptor to the other handle; in folder_of that is a temporary, which
  // closes the parent folder right after the step into its child.
  FolderHandle& operator=(FolderHandle&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The folder that holds the file at the relative path, entered without following a link; created
// on the way when asked.
std::expected<FolderHandle, std::string> folder_of(const std::filesystem::path& folder,
                                                   const std::filesystem::path& relative, bool create) {
  FolderHandle current(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (current.fd() < 0) return std::unexpected("cannot open " + folder.string() + ": " + os_error_text());
  // For "contacts/2026/contacts.csv" this enters contacts, then 2026; for "top.pdf" the parent
  // path is empty and the folder itself is the answer. Components are taken as they are, so the
  // caller must pass clean names, without "..".
  for (const auto& component : relative.parent_path()) {
    const std::string name = component.string();
    // EEXIST is the usual case from the second file on. Whether the thing there is a real folder
    // is settled by openat below, which refuses a file or a link.
    if (create && ::mkdirat(current.fd(), name.c_str(), 0777) != 0 && errno != EEXIST) {
      return std::unexpected("cannot create the folder " + name + ": " + os_error_text());
    }
    const int fd = ::openat(current.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unexpected("cannot open the folder " + name + ": " + os_error_text());
    current = FolderHandle(fd);
  }
  return current;
}

}  // namespace

std::expected<std::filesystem::path, std::string> create_export_folder(const std::filesystem::path& chosen,
                                                                       std::string_view name) {
  const std::string base = clean_path_component(name).value_or(std::string(kDefaultExportName));
  std::error_code error;
  std::filesystem::create_directories(chosen, error);
  if (error) return std::unexpected("cannot create " + chosen.string() + ": " + error.message());
  // mkdir itself tells whether anything is at the name, so no other process can slip in between.
  for (unsigned long k = 1;; ++k) {
    // Each suffix is put on the base and not on the last try, so the names run "Export", "Export
    // (2)", "Export (3)".
    const std::string name = k == 1 ? base : with_suffix_within_limits(base, " (" + std::to_string(k) + ")");
    const auto candidate = chosen / name;
    if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
    // Only a taken name leads to another round; any other failure would repeat for each count and
    // the loop would not end.
    if (errno != EEXIST) return std::unexpected("cannot create " + candidate.string() + ": " + os_error_text());
  }
}

std::expected<void, std::string> write_export_file(const std::filesystem::path& folder,
                                                   const std::filesystem::path& relative, std::uint64_t offset,
                                                   std::string_view content) {
  auto parent = folder_of(folder, relative, true);
  if (!parent) return std::unexpected(parent.error());
  // The descriptor belongs to parent, which must stay alive until the write is done.
  auto written = write_file_at(parent->fd(), relative.filename().string(), offset, content);
  if (!written) return std::unexpected("cannot write " + relative.string() + ": " + written.error());
  return {};
}

std::expected<void, std::string> remove_export_file(const std::filesystem::path& folder,
                                                    const std::filesystem::path& relative) {
  // Without create, so that a removal does not leave new empty folders behind.
  auto parent = folder_of(folder, relative, false);
  if (!parent) {
    std::error_code error;
    // exists also answers false when it fails, so the error has to be looked at too before the
    // folder counts as missing.
    const bool gone = !std::filesystem::exists(folder / relative.parent_path(), error) && !error;
    if (gone) return {};  // nothing was written there
    return std::unexpected(parent.error());
  }
  // unlinkat takes away the name itself, so a link here goes and its target stays; with flags 0 a
  // folder is refused.
  if (::unlinkat(parent->fd(), relative.filename().c_str(), 0) != 0 && errno != ENOENT) {
    return std::unexpected("cannot remove " + relative.string() + ": " + os_error_text());
  }
  return {};
}

}  // namespace vantorix
