#pragma once
// The fixed rules of the bexio request core: which paths may be asked, how far apart requests
// start, how long bexio's 429 holds and how long to slow down when few requests are left.

#include <chrono>
#include <optional>
#include <string_view>

namespace vantorix {

inline constexpr std::chrono::milliseconds kBexioSpacing{1100};
inline constexpr std::chrono::seconds kBexioPauseAfter429{600};

// Only bexio's API versions, and only characters that can neither leave the path nor start an
// escape, a fragment or another host.
bool is_allowed_bexio_path(std::string_view path);

// The rest of the spacing; since_last is below kBexioSpacing.
std::chrono::nanoseconds spacing_left(std::chrono::nanoseconds since_last);

// Whether the pause after a 429 received `since` ago still holds (whole seconds count).
bool bexio_pause_holds(std::chrono::steady_clock::duration since);

// The wait after a 2xx answer from its ratelimit-remaining and ratelimit-reset values: none
// unless both count and fewer than 3 requests are left.
std::optional<std::chrono::seconds> low_remaining_wait(std::optional<std::string_view> remaining,
                                                       std::optional<std::string_view> reset);

}  // namespace vantorix
