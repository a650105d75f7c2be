#pragma once
// The update endpoint's release manifest: {version, notes, pub_date} and either "platforms" (per
// target: url and signature) or url and signature directly.

#include "shell/updater/semver.h"

#include <expected>
#include <string>
#include <string_view>

namespace vantorix::shell {

struct Release {
  Version version;
  std::string version_text;  // as the manifest writes it
  std::string url;
  std::string signature;  // the Base64 of the .minisig text
};

bool is_http_url(std::string_view url);

// The manifest target of this build, such as "linux-x86_64".
std::string_view release_target();

// Reads the manifest for target; fails with the reason (not JSON, a missing or mistyped field, no
// entry for the target, a download address that is not http or https).
std::expected<Release, std::string> parse_release_manifest(std::string_view text, std::string_view target);

}  // namespace vantorix::shell
