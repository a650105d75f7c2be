#pragma once
// Semantic versions (semver 2.0.0) and their precedence, for comparing a release with the running
// version.

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vantorix::shell {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // The dot-separated identifiers after "-"; empty for a release version.
  std::vector<std::string> prerelease;

  // Precedence as semver defines it; build metadata plays no part.
  std::strong_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};

// "1.2.3", "1.2.3-beta.2", "1.2.3+build.7"; a leading "v" is allowed, as release tags carry one.
std::expected<Version, std::string> parse_version(std::string_view text);

}  // namespace vantorix::shell
