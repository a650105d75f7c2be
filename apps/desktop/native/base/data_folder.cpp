/*
 * Derives the application's folder and the rendezvous path from the environment, with the user
 * database as the last resort for the home directory. Nothing is cached, so a changed variable
 * shows in the next call, and a missing base passes up through each step as none. The paths are
 * only computed; no folder is created here.
 */
#include "base/data_folder.h"

#include "base/private_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace vantorix {
namespace {

std::optional<std::string> non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// The home directory of the current user's entry in the user database.
std::optional<std::string> home_from_user_database() {
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  // `sysconf` answers -1 when it has no limit to suggest, hence the fixed size.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives result 0 with a null `found`, so both are checked.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  if (found->pw_dir == nullptr || *found->pw_dir == '\0') return std::nullopt;
  // Copied because `pw_dir` points into the local buffer.
  return std::string(found->pw_dir);
}

std::optional<std::filesystem::path> data_home() {
  // `front` needs a non-empty string, which `non_empty_env` guarantees.
  if (auto xdg = non_empty_env("XDG_DATA_HOME"); xdg && xdg->front() == '/') {
    return std::filesystem::path(*xdg);
  }
  auto home = non_empty_env("HOME");
  if (!home) home = home_from_user_database();
  if (!home) return std::nullopt;
  return std::filesystem::path(*home) / ".local" / "share";
}

}  // namespace

std::optional<std::filesystem::path> data_folder() {
  auto base = data_home();
  if (!base) return std::nullopt;
  return *base / kAppIdentifier;
}

std::optional<std::filesystem::path> rendezvous_path() {
  auto folder = data_folder();
  if (!folder) return std::nullopt;
  return *folder / kRendezvousFileName;
}

void remove_rendezvous_file() {
  auto path = rendezvous_path();
  if (!path) return;
  std::error_code ignored;
  std::filesystem::remove(*path, ignored);
  // A process killed while it wrote the file leaves a temporary holding a secret.
  remove_replacement_leftovers(*path);
}

}  // namespace vantorix
