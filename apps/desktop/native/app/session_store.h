#pragma once
// The stored session: the refresh token in session.json of the data folder, kept through the
// key-value store plugin. Every failure of the store is ignored: a store that cannot be opened
// holds nothing, and a save that fails leaves memory as if it had worked.

#include "shell/store.h"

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
  std::optional<std::string> stored_refresh_token();
  void remember_refresh_token(const std::string& token);
  // Saves also when nothing was stored, so the file then holds an empty object.
  void forget_refresh_token();

 private:
  std::shared_ptr<shell::Store> open();

  shell::StorePlugin& stores_;
  std::optional<std::filesystem::path> folder_;
};

}  // namespace vantorix
