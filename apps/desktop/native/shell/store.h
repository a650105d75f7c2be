#pragma once
// The key-value store plugin: named JSON files of key-value pairs, loaded on first use and kept in
// memory, saved a moment after each change (auto-save) or at once on request. Every file is
// readable by the user alone and replaced atomically, so a store may hold credentials.

#include <asio/any_io_executor.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vantorix::shell {

class Store : public std::enable_shared_from_this<Store> {
 public:
  // Reads the file (a missing one is an empty store); a file with permissions wider than 0600 is
  // narrowed first. The temporaries that an earlier process killed while saving left beside it
  // (which may hold credentials) are removed first too. A file that is not a JSON object is an empty store (with a WARN
  // record) until the next save replaces it. Fails with a description when it cannot be read or is no regular file.
  static std::expected<std::shared_ptr<Store>, std::string> load(std::filesystem::path path,
                                                                 asio::any_io_executor executor,
                                                                 std::chrono::milliseconds auto_save);

  std::optional<nlohmann::json> get(std::string_view key) const;
  void set(const std::string& key, nlohmann::json value);
  void erase(std::string_view key);
  // Writes the whole store now: two-space indentation, mode 0600, atomic replace; then removes any
  // temporary of an earlier save that was killed before it ended.
  std::expected<void, std::string> save();

  const std::filesystem::path& path() const { return path_; }

 private:
  Store(std::filesystem::path path, asio::any_io_executor executor, std::chrono::milliseconds auto_save,
        nlohmann::json entries);
  void schedule_save();

  const std::filesystem::path path_;
  const std::chrono::milliseconds auto_save_;
  asio::strand<asio::any_io_executor> strand_;
  asio::steady_timer timer_;  // touched on the strand only
  mutable std::mutex mutex_;
  nlohmann::json entries_;
  // One save at a time, so that removing the leftovers never takes another save's temporary.
  std::mutex save_mutex_;
};

class StorePlugin {
 public:
  explicit StorePlugin(asio::any_io_executor executor) : executor_(std::move(executor)) {}

  // The store of a file; the first open loads it and later ones answer the same store. A store
  // that fails to load is tried again at the next open.
  std::expected<std::shared_ptr<Store>, std::string> open(const std::filesystem::path& path,
                                                          std::chrono::milliseconds auto_save);

 private:
  asio::any_io_executor executor_;
  std::mutex mutex_;
  std::map<std::filesystem::path, std::shared_ptr<Store>> stores_;
};

}  // namespace vantorix::shell
