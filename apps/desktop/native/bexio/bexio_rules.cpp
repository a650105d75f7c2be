/*
 * Decides, from values alone, whether a path may be asked and how long the request core has to
 * wait. The functions keep no state and read no clock: the caller passes in elapsed times and
 * header values, so the limits can be tested with plain numbers.
 */
#include "bexio/bexio_rules.h"

#include "http/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace vantorix {
namespace {

constexpr std::array<std::string_view, 3> kAllowedPrefixes = {"/2.0/", "/3.0/", "/4.0/"};
constexpr std::string_view kAllowedPunctuation = "/_-.?=&";
constexpr std::uint64_t kFewLeft = 3;
constexpr std::uint64_t kLongestResetWait = 120;

bool is_allowed_path_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kAllowedPunctuation.find(c) != std::string_view::npos;
}

// A header value counts when it is visible ASCII (or TAB) reading as an unsigned 64-bit number.
std::optional<std::uint64_t> header_count(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  const bool visible = std::ranges::all_of(*value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 32 && byte <= 126);
  });
  if (!visible) return std::nullopt;
  return parse_unsigned_decimal(*value, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace

bool is_allowed_bexio_path(std::string_view path) {
  const bool known_version =
      std::ranges::any_of(kAllowedPrefixes, [path](std::string_view prefix) { return path.starts_with(prefix); });
  // '.' is an allowed character, as "/2.0/" needs it, so ".." has to be looked for on its own.
  return known_version && path.find("..") == std::string_view::npos && std::ranges::all_of(path, is_allowed_path_char);
}

std::chrono::nanoseconds spacing_left(std::chrono::nanoseconds since_last) {
  // Nothing is clamped: 250 ms leave 850 ms, but 1200 ms would give -100 ms.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(kBexioSpacing) - since_last;
}

bool bexio_pause_holds(std::chrono::steady_clock::duration since) {
  // The cast drops the fraction, so 599.9 s count as 599 and the pause still holds.
  return std::chrono::duration_cast<std::chrono::seconds>(since) < kBexioPauseAfter429;
}

std::optional<std::chrono::seconds> low_remaining_wait(std::optional<std::string_view> remaining,
                                                       std::optional<std::string_view> reset) {
  const auto left = header_count(remaining);
  const auto reset_seconds = header_count(reset);
  if (!left || !reset_seconds || *left >= kFewLeft) return std::nullopt;
  // Capped before the conversion, so even the largest 64-bit value fits. A reset of 300 gives 120
  // + 1 = 121 s, and a reset of 0 still waits 1 s.
  return std::chrono::seconds(std::min(*reset_seconds, kLongestResetWait) + 1);
}

}  // namespace vantorix
