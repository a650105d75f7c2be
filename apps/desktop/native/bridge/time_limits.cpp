/*
 * Starts from the defaults in BridgeTimeLimits and, only when VANTORIX_LIMITS_FROM_ENVIRONMENT is
 * defined, lets a variable replace each one. Nothing is cached, so a later call sees a changed
 * environment.
 */
#include "bridge/time_limits.h"

#ifdef VANTORIX_LIMITS_FROM_ENVIRONMENT
#include <charconv>
#include <cstdlib>
#include <string_view>
#endif

namespace vantorix {

#ifdef VANTORIX_LIMITS_FROM_ENVIRONMENT
namespace {

// A whole number of seconds above zero replaces the shipped value; anything else leaves it.
void take_from_environment(const char* name, std::chrono::seconds& limit) {
  const char* value = std::getenv(name);
  if (value == nullptr) return;
  const std::string_view text(value);
  long long seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The end check refuses "2s", where from_chars reads 2 and stops at the s. A number too large
  // for long long sets the error instead.
  if (error == std::errc() && end == text.data() + text.size() && seconds > 0) limit = std::chrono::seconds(seconds);
}

}  // namespace
#endif

BridgeTimeLimits bridge_time_limits() {
  BridgeTimeLimits limits;
#ifdef VANTORIX_LIMITS_FROM_ENVIRONMENT
  take_from_environment("VANTORIX_BRIDGE_REPLY_WAIT", limits.reply_wait);
  take_from_environment("VANTORIX_BRIDGE_READ_LIMIT", limits.request_read);
  take_from_environment("VANTORIX_BRIDGE_EXCHANGE_LIMIT", limits.exchange);
#endif
  return limits;
}

}  // namespace vantorix
