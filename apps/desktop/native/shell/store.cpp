#include "shell/store.h"

#include "base/json_reader.h"
#include "base/json_text.h"
#include "base/log.h"
#include "base/private_file.h"

#include <asio/post.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vantorix::shell {
namespace {

constexpr mode_t kPrivateMode = 0600;

std::string os_error(std::string_view what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::system_category().message(errno);
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The file's text, or none when there is no file.
std::expected<std::optional<std::string>, std::string> read_private(const std::filesystem::path& path) {
  // Not blocking, so that a FIFO in the file's place is refused below instead of waited on.
  Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(os_error("cannot open", path));
  }
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) return std::unexpected(os_error("cannot inspect", path));
  if (!S_ISREG(status.st_mode)) return std::unexpected(path.string() + " is not a regular file");
  // Narrowed through the open descriptor, before a byte is read.
  if ((status.st_mode & 07777 & ~kPrivateMode) != 0 && ::fchmod(file.fd, kPrivateMode) != 0)
    return std::unexpected(os_error("cannot narrow the permissions of", path));
  std::string text;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(os_error("cannot read", path));
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

std::expected<std::shared_ptr<Store>, std::string> Store::load(std::filesystem::path path,
                                                               asio::any_io_executor executor,
                                                               std::chrono::milliseconds auto_save) {
  // No store of this file saves yet: the plugin loads each file once.
  remove_replacement_leftovers(path);
  auto text = read_private(path);
  if (!text) return std::unexpected(text.error());
  nlohmann::json entries = nlohmann::json::object();
  if (*text) {
    // A file cut short or overwritten by another program holds nothing usable: the store starts
    // empty and its next save replaces the file, so that it does not stay broken for good.
    auto read = read_json(**text);
    if (read && read->is_object()) {
      entries = std::move(*read);
    } else {
      log::warn(log::kShell, "store: " + path.string() + " does not hold a JSON object; it is read as empty");
    }
  }
  return std::shared_ptr<Store>(new Store(std::move(path), std::move(executor), auto_save, std::move(entries)));
}

Store::Store(std::filesystem::path path, asio::any_io_executor executor, std::chrono::milliseconds auto_save,
             nlohmann::json entries)
    : path_(std::move(path)),
      auto_save_(auto_save),
      strand_(asio::make_strand(executor)),
      timer_(strand_),
      entries_(std::move(entries)) {}

std::optional<nlohmann::json> Store::get(std::string_view key) const {
  std::lock_guard guard(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return *it;
}

void Store::set(const std::string& key, nlohmann::json value) {
  {
    std::lock_guard guard(mutex_);
    entries_[key] = std::move(value);
  }
  schedule_save();
}

void Store::erase(std::string_view key) {
  {
    std::lock_guard guard(mutex_);
    entries_.erase(std::string(key));
  }
  schedule_save();
}

std::expected<void, std::string> Store::save() {
  std::lock_guard saving(save_mutex_);
  std::string text;
  {
    std::lock_guard guard(mutex_);
    text = json_text(entries_, 2);
  }
  std::error_code error;
  std::filesystem::create_directories(path_.parent_path(), error);
  if (error) return std::unexpected("cannot create " + path_.parent_path().string() + ": " + error.message());
  auto written = write_private_file(path_, text);
  remove_replacement_leftovers(path_);
  if (!written) return std::unexpected("cannot write " + path_.string() + ": " + written.error());
  return {};
}

// Each change restarts the delay; the save that follows writes whatever the store then holds.
void Store::schedule_save() {
  asio::post(strand_, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->timer_.expires_after(self->auto_save_);
    self->timer_.async_wait([weak](std::error_code error) {
      if (error) return;
      if (auto store = weak.lock()) (void)store->save();
    });
  });
}

std::expected<std::shared_ptr<Store>, std::string> StorePlugin::open(const std::filesystem::path& path,
                                                                     std::chrono::milliseconds auto_save) {
  std::lock_guard guard(mutex_);
  if (auto it = stores_.find(path); it != stores_.end()) return it->second;
  auto store = Store::load(path, executor_, auto_save);
  if (store) stores_.emplace(path, *store);
  return store;
}

}  // namespace vantorix::shell
