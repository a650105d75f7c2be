#pragma once
// The updater: asks the endpoint for the release manifest, offers a release newer than the
// running version, and downloads, verifies and installs it. Nothing whose minisign signature does
// not hold against the configured key is ever written.

#include "context/app_context.h"
#include "shell/updater/minisign.h"
#include "shell/updater/release_manifest.h"
#include "shell/updater/semver.h"

#include <asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantorix::shell {

// Where a release comes from and how it is proven.
struct ReleaseDownload {
  std::string url;
  std::string signature;
};

class Updater {
 public:
  // Fails when the settings name no http or https endpoint, the key is no minisign key or the
  // running version is no semantic version.
  static std::expected<Updater, std::string> build(const UpdaterSettings& settings, std::string_view running_version);

  // The release that is newer than the running version, none when there is none; fails when the
  // endpoint cannot be reached or its manifest cannot be read.
  asio::awaitable<std::expected<std::optional<Release>, std::string>> check() const;

  // Downloads the release, verifies it and installs it over target.
  asio::awaitable<std::expected<void, std::string>> download_and_install(ReleaseDownload release,
                                                                         std::filesystem::path target) const;

 private:
  Updater(std::string endpoint, MinisignKey key, Version running)
      : endpoint_(std::move(endpoint)), key_(key), running_(std::move(running)) {}

  std::string endpoint_;
  MinisignKey key_;
  Version running_;
};

}  // namespace vantorix::shell
