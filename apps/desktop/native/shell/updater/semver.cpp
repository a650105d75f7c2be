/*
 * Parses version texts into Version values and ranks them. parse_version works from the outside
 * in: it takes off a leading "v", the build metadata and the pre-release, then reads the three
 * numbers, and a malformed piece ends the parse with a message that quotes the original text. The
 * comparison looks at the numbers first and at the pre-release identifiers after them. It relies
 * on the parser having refused leading zeros in numeric identifiers.
 */
#include "shell/updater/semver.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace vantorix::shell {
namespace {

bool is_digits(std::string_view text) {
  // The test for empty text is needed because all_of answers true for an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// A numeric part: digits without a leading zero (except "0" itself), within 64 bits.
std::expected<std::uint64_t, std::string> number(std::string_view text, std::string_view version) {
  std::uint64_t value = 0;
  const bool canonical = is_digits(text) && (text.size() == 1 || text.front() != '0');
  // from_chars reports overflow as an error, so 18446744073709551615 is the largest number
  // accepted. It also stops quietly at the first character that is no digit, hence the comparison
  // of end below.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!canonical || error != std::errc() || end != text.data() + text.size()) {
    return std::unexpected("invalid version \"" + std::string(version) + "\": \"" + std::string(text) +
                           "\" is no version number");
  }
  return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(separator, start);
    // Without a further separator, at is npos and the count exceeds what is left, so substr takes
    // the rest. Empty parts are kept: "beta..1" gives "beta", "" and "1", and the callers refuse
    // the empty one.
    parts.push_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Numeric identifiers rank below alphanumeric ones and compare as numbers.
std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
  const bool a_numeric = is_digits(a);
  const bool b_numeric = is_digits(b);
  if (a_numeric && b_numeric) {
    // Without leading zeros the longer run of digits is the larger number, so "2" ranks below
    // "11". At equal length the text order is the numeric order. Nothing is converted, so
    // identifiers of any length compare without overflow.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering Version::operator<=>(const Version& other) const {
  if (auto order = std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch); order != 0) {
    return order;
  }
  // A pre-release ranks below its release.
  if (prerelease.empty() != other.prerelease.empty()) {
    return prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  const std::size_t common = std::min(prerelease.size(), other.prerelease.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (auto order = compare_identifiers(prerelease[i], other.prerelease[i]); order != 0) return order;
  }
  return prerelease.size() <=> other.prerelease.size();
}

std::expected<Version, std::string> parse_version(std::string_view text) {
  const std::string_view original = text;
  if (text.starts_with('v')) text.remove_prefix(1);
  // Build metadata goes first because it may contain hyphens: in "1.2.3+x-y" the search for a
  // pre-release would otherwise cut at the one in "x-y".
  const auto build_at = text.find('+');
  if (build_at != std::string_view::npos) {
    for (auto part : split(text.substr(build_at + 1), '.')) {
      if (!is_identifier(part))
        return std::unexpected("invalid version \"" + std::string(original) + "\": bad build metadata");
    }
    text = text.substr(0, build_at);
  }
  Version version;
  // The first hyphen starts the pre-release and later ones belong to its identifiers. "1.2.-3"
  // thus leaves "1.2." for the numbers, and its empty third part is refused.
  const auto pre_at = text.find('-');
  if (pre_at != std::string_view::npos) {
    for (auto part : split(text.substr(pre_at + 1), '.')) {
      const bool leading_zero = is_digits(part) && part.size() > 1 && part.front() == '0';
      if (!is_identifier(part) || leading_zero) {
        return std::unexpected("invalid version \"" + std::string(original) + "\": bad pre-release");
      }
      version.prerelease.emplace_back(part);
    }
    text = text.substr(0, pre_at);
  }
  const auto numbers = split(text, '.');
  if (numbers.size() != 3)
    return std::unexpected("invalid version \"" + std::string(original) + "\": expected major.minor.patch");
  auto major = number(numbers[0], original);
  if (!major) return std::unexpected(major.error());
  auto minor = number(numbers[1], original);
  if (!minor) return std::unexpected(minor.error());
  auto patch = number(numbers[2], original);
  if (!patch) return std::unexpected(patch.error());
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

}  // namespace vantorix::shell
