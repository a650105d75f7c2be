#pragma once
// The signed-in session: the configuration values sign-in needs and two asynchronous locks, one
// over the tokens (held across a whole refresh) and one over a waiting challenge.
// Lock order: the challenge lock may be taken before the token lock, never the other way round.

#include "base/async_mutex.h"
#include "context/config.h"

#include <platform_auth/cognito.h>

#include <chrono>
#include <optional>
#include <string>

namespace vantorix {

using auth::PendingChallenge;
using auth::Tokens;

struct SessionState {
  explicit SessionState(const Config& config)
      : client_id(config.client_id), api_url(config.api_url), user_pool_id(config.user_pool_id) {}

  const std::string client_id;
  const std::string api_url;
  const std::optional<std::string> user_pool_id;
  AsyncLocked<std::optional<Tokens>> tokens;
  AsyncLocked<std::optional<PendingChallenge>> challenge;
  // When the last refresh failed without ending the stored session (the provider unreachable or
  // failing); read and written under the token lock only. Cleared by a sign-in and by logout.
  std::optional<std::chrono::steady_clock::time_point> refresh_failed_at;
  // How long such a failure answers "unreachable" without another try: the calls that waited for
  // it and those of the next moments would only wait out the same limit again.
  std::chrono::milliseconds refresh_failure_hold{10'000};
};

}  // namespace vantorix
