/*
 * Each public operation packs its work into a named closure, runs it through on_file_thread and
 * resumes with the result. The closure opens the store, then reads the token, or changes it and
 * saves. Reading drops the difference between no folder, no store, no key and a value that is not
 * a string: all come back as nullopt. The two writers discard the closure's bool.
 */
#include "app/session_store.h"

#include "base/file_thread.h"

#include <chrono>

namespace vantorix {
namespace {

constexpr const char* kRefreshTokenKey = "refresh_token";
constexpr std::chrono::milliseconds kAutoSave{100};

}  // namespace

std::shared_ptr<shell::Store> SessionStore::open(shell::StorePlugin& stores,
                                                 const std::optional<std::filesystem::path>& folder) {
  if (!folder) return nullptr;
  auto store = stores.open(*folder / kSessionFileName, kAutoSave);
  return store ? *store : nullptr;
}

asio::awaitable<std::optional<std::string>> SessionStore::stored_refresh_token() {
  // Named, not a temporary inside co_await: g++ 12 may destroy such temporaries twice.
  auto read = [&stores = stores_, folder = folder_]() -> std::optional<std::string> {
    auto store = open(stores, folder);
    if (!store) return std::nullopt;
    auto token = store->get(kRefreshTokenKey);
    if (!token || !token->is_string()) return std::nullopt;
    return token->get<std::string>();
  };
  co_return co_await on_file_thread(std::move(read));
}

asio::awaitable<void> SessionStore::remember_refresh_token(std::string token) {
  // The closure owns copies of the folder and token but only refers to the plugin, which therefore
  // has to outlive the file work.
  auto write = [&stores = stores_, folder = folder_, token = std::move(token)] {
    auto store = open(stores, folder);
    if (!store) return false;
    store->set(kRefreshTokenKey, token);
    return store->save().has_value();
  };
  co_await on_file_thread(std::move(write));
}

asio::awaitable<void> SessionStore::forget_refresh_token() {
  auto write = [&stores = stores_, folder = folder_] {
    auto store = open(stores, folder);
    if (!store) return false;
    store->erase(kRefreshTokenKey);
    return store->save().has_value();
  };
  co_await on_file_thread(std::move(write));
}

}  // namespace vantorix
