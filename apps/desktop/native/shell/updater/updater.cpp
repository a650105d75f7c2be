/*
 * Asks an endpoint for a newer release, and downloads, verifies and installs one. Updater::build
 * validates the settings first, so check and download_and_install work with a parsed key and
 * version. check answers a Release, nothing when there is no update, or an error;
 * download_and_install takes an address and a signature and writes to the target after the
 * signature has held. Failures travel as messages in std::expected.
 */
#include "shell/updater/updater.h"

#include "base/private_file.h"
#include "shell/updater/http_fetch.h"

#include <sys/stat.h>

#include <chrono>
#include <string_view>

namespace vantorix::shell {
namespace {

using namespace std::chrono_literals;

constexpr FetchLimits kManifestLimits{.connect = 10s, .whole_request = 30s};
constexpr FetchLimits kDownloadLimits{.connect = 10s, .whole_request = 15min};
// The endpoint's way of saying that there is no update.
constexpr long kNoContent = 204;

bool is_success(long status) { return status >= 200 && status < 300; }

// The program keeps its permissions; a new file becomes executable.
mode_t program_mode(const std::filesystem::path& target) {
  // The mask drops the file type from st_mode and keeps the permission bits, including setuid,
  // setgid and sticky. If stat fails for whatever reason, the default below applies.
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) return existing.st_mode & 07777;
  return 0755;
}

std::expected<void, std::string> install_over(const std::filesystem::path& target,
                                              const std::vector<std::uint8_t>& bytes) {
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto replaced = replace_file_atomically(target, content, program_mode(target));
  if (!replaced) return std::unexpected("cannot install over " + target.string() + ": " + replaced.error());
  return {};
}

}  // namespace

std::expected<Updater, std::string> Updater::build(const UpdaterSettings& settings, std::string_view running_version) {
  if (settings.endpoints.empty()) return std::unexpected("the updater has no endpoint");
  // The first endpoint is the one used; further entries are ignored.
  const std::string& endpoint = settings.endpoints.front();
  if (!is_http_url(endpoint)) return std::unexpected("the update endpoint is not http or https: " + endpoint);
  auto key = parse_minisign_key(settings.public_key);
  if (!key) return std::unexpected(key.error());
  auto running = parse_version(running_version);
  if (!running) return std::unexpected(running.error());
  return Updater(endpoint, *key, std::move(*running));
}

// The coroutine reads endpoint_ and running_ after it has been suspended, so the Updater must
// outlive the awaitable.
asio::awaitable<std::expected<std::optional<Release>, std::string>> Updater::check() const {
  auto answer = co_await http_get(endpoint_, kManifestLimits);
  if (!answer) co_return std::unexpected("cannot reach " + answer.error());
  // Must come before the test for success, since 204 lies within 200 to 299 and its empty body
  // would be refused as a manifest.
  if (answer->status == kNoContent) co_return std::nullopt;
  if (!is_success(answer->status)) {
    co_return std::unexpected(endpoint_ + " answered with status " + std::to_string(answer->status));
  }
  const std::string_view text(reinterpret_cast<const char*>(answer->body.data()), answer->body.size());
  auto release = parse_release_manifest(text, release_target());
  if (!release) co_return std::unexpected(release.error());
  // An equal rank is no update either: with 0.2.3 running, an offered 0.2.3+build.7 is passed
  // over.
  if (!(release->version > running_)) co_return std::nullopt;
  co_return std::move(*release);
}

// The parameters are taken by value so that the coroutine owns them while it waits for the
// download.
asio::awaitable<std::expected<void, std::string>> Updater::download_and_install(ReleaseDownload release,
                                                                                std::filesystem::path target) const {
  auto download = co_await http_get(release.url, kDownloadLimits);
  if (!download) co_return std::unexpected("cannot download " + download.error());
  if (!is_success(download->status)) {
    co_return std::unexpected("the download of " + release.url + " answered with status " +
                              std::to_string(download->status));
  }
  // Verification covers the very bytes in memory that are then installed, and a failure leaves the
  // target untouched.
  auto verified = verify_minisign(key_, download->body, release.signature);
  if (!verified) co_return std::unexpected(verified.error());
  co_return install_over(target, download->body);
}

}  // namespace vantorix::shell
