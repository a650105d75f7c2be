#include "app/session_store.h"

#include <chrono>

namespace vantorix {
namespace {

constexpr const char* kRefreshTokenKey = "refresh_token";
constexpr std::chrono::milliseconds kAutoSave{100};

}  // namespace

std::shared_ptr<shell::Store> SessionStore::open() {
  if (!folder_) return nullptr;
  auto store = stores_.open(*folder_ / kSessionFileName, kAutoSave);
  return store ? *store : nullptr;
}

std::optional<std::string> SessionStore::stored_refresh_token() {
  auto store = open();
  if (!store) return std::nullopt;
  auto token = store->get(kRefreshTokenKey);
  if (!token || !token->is_string()) return std::nullopt;
  return token->get<std::string>();
}

void SessionStore::remember_refresh_token(const std::string& token) {
  if (auto store = open()) {
    store->set(kRefreshTokenKey, token);
    (void)store->save();
  }
}

void SessionStore::forget_refresh_token() {
  if (auto store = open()) {
    store->erase(kRefreshTokenKey);
    (void)store->save();
  }
}

}  // namespace vantorix
