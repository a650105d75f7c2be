/*
 * Sends paced GET requests over a BexioConnection and turns what comes back into an answer, an
 * empty optional or an error key. bexio_request checks the path and token, waits for its turn,
 * sends, and lets judge sort the answer; bexio_get_json parses the result. The connection carries
 * the pacing from one call to the next, and calls suspend while using it, so they must not overlap
 * on one connection.
 */
#include "bexio/bexio_client.h"

#include "base/log.h"
#include "bexio/bexio_rules.h"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace vantorix {
namespace {

using Clock = std::chrono::steady_clock;
using RequestResult = BexioResult<std::optional<BexioAnswer>>;

asio::awaitable<void> sleep_for(Clock::duration wait) {
  asio::steady_timer timer(co_await asio::this_coro::executor, wait);
  co_await timer.async_wait(asio::use_awaitable);
}

// The result points into the answer's headers, so it must be used before the answer is moved or
// destroyed.
std::optional<std::string_view> header_of(const BexioAnswer& answer, const std::string& name) {
  auto it = answer.headers.find(name);
  if (it == answer.headers.end()) return std::nullopt;
  return it->second;
}

// Steps 3 to 5: the pause after a 429, then the spacing; marks the start of this request.
asio::awaitable<bool> wait_for_turn(BexioConnection& connection) {
  // A running pause refuses the request at once instead of sleeping, and leaves last_request_at as
  // it was.
  if (connection.rate_limited_at) {
    if (bexio_pause_holds(Clock::now() - *connection.rate_limited_at)) co_return false;
    connection.rate_limited_at.reset();
  }
  if (connection.last_request_at) {
    const auto since = Clock::now() - *connection.last_request_at;
    if (since < kBexioSpacing) co_await sleep_for(spacing_left(since));
  }
  // The clock is read again after the sleep, so spacing runs from start to start. Set before
  // sending, it also counts requests that fail.
  connection.last_request_at = Clock::now();
  co_return true;
}

asio::awaitable<RequestResult> judge(BexioConnection& connection, BexioAnswer answer) {
  const long status = answer.status;
  if (status == 401 || status == 403) co_return std::unexpected(std::string(kBexioUnauthorized));
  if (status == 404) co_return std::nullopt;
  if (status == 429) {
    // The pause runs from the arrival of the 429, not from the start of the request.
    connection.rate_limited_at = Clock::now();
    co_return std::unexpected(std::string(kBexioRateLimited));
  }
  // 204 passes; a redirect such as 301 fails here.
  if (status < 200 || status > 299) {
    log::warn(log::kBexio, "bexio: HTTP " + std::to_string(status));
    co_return std::unexpected(std::string(kBexioFailed));
  }
  // A good answer is itself held back when few requests remain, which delays whatever the caller
  // sends next.
  const auto wait = low_remaining_wait(header_of(answer, "ratelimit-remaining"), header_of(answer, "ratelimit-reset"));
  if (wait) co_await sleep_for(*wait);
  co_return std::move(answer);
}

}  // namespace

std::string bexio_api_base() { return VANTORIX_BEXIO_BASE; }

asio::awaitable<RequestResult> bexio_request(BexioConnection& connection, std::string base, std::string path,
                                             std::string accept) {
  // Both checks come before the turn, so a request refused here uses up no spacing.
  if (!is_allowed_bexio_path(path)) co_return std::unexpected(std::string(kBexioFailed));
  if (!connection.token) co_return std::unexpected(std::string(kBexioNotConnected));
  if (!co_await wait_for_turn(connection)) co_return std::unexpected(std::string(kBexioRateLimited));
  std::string url = base + path;
  std::string token = *connection.token;
  auto sent = co_await bexio_http_get(std::move(url), std::move(token), std::move(accept));
  if (!sent) {
    log::warn(log::kBexio, "bexio: " + sent.error());
    co_return std::unexpected(std::string(kBexioNetwork));
  }
  co_return co_await judge(connection, std::move(*sent));
}

asio::awaitable<BexioResult<nlohmann::json>> bexio_get_json(BexioConnection& connection, std::string base,
                                                            std::string path) {
  std::string accept(kAcceptJson);
  auto answer = co_await bexio_request(connection, std::move(base), std::move(path), std::move(accept));
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  if (!*answer) co_return nlohmann::json(nullptr);
  const BexioAnswer& response = **answer;
  // bexio_request passes on an answer whose body was not read; it becomes a failure only here.
  if (!response.body_read) co_return std::unexpected(std::string(kBexioFailed));
  // The last argument turns exceptions off: malformed or empty text gives a discarded value
  // instead.
  auto value = nlohmann::json::parse(response.body.begin(), response.body.end(), nullptr, false);
  if (value.is_discarded()) co_return std::unexpected(std::string(kBexioFailed));
  co_return value;
}

}  // namespace vantorix
