#pragma once
// The bexio request core: every bexio request passes the path rule, the token check, the pause
// after a 429 and the spacing, and its outcome becomes an answer, nothing (404) or an error key.
// The caller holds the BexioState lock throughout, so the waits hold back every other request.

#include "bexio/bexio_http.h"
#include "bexio/bexio_state.h"

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>

namespace vantorix {

// Error keys, shown by the web application under "errors." + key.
inline constexpr std::string_view kBexioNotConnected = "bexio.notConnected";
inline constexpr std::string_view kBexioUnauthorized = "bexio.unauthorized";
inline constexpr std::string_view kBexioRateLimited = "bexio.rateLimited";
inline constexpr std::string_view kBexioNetwork = "bexio.network";
inline constexpr std::string_view kBexioFailed = "bexio.failed";

inline constexpr std::string_view kAcceptJson = "application/json";
inline constexpr std::string_view kAcceptAnything = "*/*";

// The origin of bexio's REST API in this build; a request goes to it followed by the path.
std::string bexio_api_base();

template <typename T>
using BexioResult = std::expected<T, std::string>;

// A 2xx answer, or nothing for a 404.
asio::awaitable<BexioResult<std::optional<BexioAnswer>>> bexio_request(BexioConnection& connection, std::string base,
                                                                       std::string path, std::string accept);

// The JSON of the answer; null for a 404.
asio::awaitable<BexioResult<nlohmann::json>> bexio_get_json(BexioConnection& connection, std::string base,
                                                            std::string path);

}  // namespace vantorix
