#pragma once
// The stored session: the refresh token in session.json of the data folder, kept through the
// key-value store plugin. Every failure of the store is ignored: a store that cannot be opened
// holds nothing, and a save that fails leaves memory as if it had worked. The file work runs off
// the runtime's threads, so a data folder that hangs stops only the commands that need it.

#include "shell/store.h"

#include <asio/awaitable.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vantorix {

inline constexpr const char* kSessionFileName = "session.json";

class SessionStore {
 public:
  // folder: the data folder; none stores nothing.
  SessionStore(shell::StorePlugin& stores, std::optional<std::filesystem::path> folder)
      : stores_(stores), folder_(std::move(folder)) {}

  // The stored refresh token when it is a JSON string.
  asio::awaitable<std::optional<std::string>> stored_refresh_token();
  asio::awaitable<void> remember_refresh_token(std::string token);
  // Saves also when nothing was stored, so the file then holds an empty object.
  asio::awaitable<void> forget_refresh_token();

 private:
  // The store, opened on the calling thread.
  static std::shared_ptr<shell::Store> open(shell::StorePlugin& stores,
                                            const std::optional<std::filesystem::path>& folder);

  shell::StorePlugin& stores_;
  std::optional<std::filesystem::path> folder_;
};

}  // namespace vantorix
