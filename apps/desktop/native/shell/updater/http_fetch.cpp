/*
 * Runs blocking libcurl GET transfers away from the coroutines that ask for them. http_get posts
 * perform to a small shared pool; perform checks the address, sets up a curl handle for this one
 * transfer and returns either the status and body or an error text that starts with the address.
 * The result is then posted to the executor tied to the waiting handler, so the coroutine does not
 * continue on a pool thread.
 */
#include "shell/updater/http_fetch.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <curl/curl.h>

#include <memory>

namespace vantorix::shell {
namespace {

using FetchResult = std::expected<Fetched, std::string>;

struct EasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// curl calls this for each piece of the body. Returning any other number than the bytes offered
// would make it abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
  auto* body = static_cast<std::vector<std::uint8_t>*>(target);
  body->insert(body->end(), data, data + size * count);
  return size * count;
}

// The pool of the process's update transfers; never destroyed, so that no exit waits on it.
asio::thread_pool& transfer_pool() {
  // The static initializer runs once even with concurrent first calls, so curl's global setup is
  // complete before any transfer starts. With two threads, a third transfer waits its turn.
  static auto* pool = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return new asio::thread_pool(2);
  }();
  return *pool;
}

FetchResult failed(const std::string& url, std::string_view reason) {
  return std::unexpected(url + ": " + std::string(reason));
}

FetchResult perform(const std::string& url, const FetchLimits& limits) {
  if (!transfer_allowed(url)) return failed(url, "not an https address");
  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) return failed(url, "cannot make an HTTP client");
  Fetched fetched;
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Plain http is open to the first address only, which transfer_allowed has already checked; a
  // redirect may not lead to http, not even on loopback.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  // Keeps curl from using signals for its timeouts, which would be unsafe in a process with
  // several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.whole_request.count()));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &fetched.body);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  const CURLcode code = curl_easy_perform(h);
  // The buffer starts zeroed, so an empty one means curl wrote no detail and its general text for
  // the code is used.
  if (code != CURLE_OK) return failed(url, error_text[0] != '\0' ? error_text : curl_easy_strerror(code));
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &fetched.status);
  return fetched;
}

}  // namespace

bool transfer_allowed(std::string_view url) {
  constexpr std::string_view kHttps = "https://";
  constexpr std::string_view kLoopback = "http://127.0.0.1";
  if (url.starts_with(kHttps)) return url.size() > kHttps.size();
  if (!url.starts_with(kLoopback)) return false;
  // The host must end there: http://127.0.0.1.example.com is somebody else's.
  const std::string_view rest = url.substr(kLoopback.size());
  return rest.empty() || rest.front() == ':' || rest.front() == '/';
}

// A plain function, not a coroutine: g++ 12 mishandles lambda captures inside co_await.
asio::awaitable<FetchResult> http_get(std::string url, FetchLimits limits) {
  return asio::async_initiate<decltype(asio::use_awaitable), void(FetchResult)>(
      [url = std::move(url), limits](auto handler) mutable {
        asio::post(transfer_pool(), [url = std::move(url), limits, handler = std::move(handler)]() mutable {
          FetchResult result = perform(url, limits);
          // Fetched before the handler is moved into the next lambda.
          auto executor = asio::get_associated_executor(handler);
          asio::post(executor, [handler = std::move(handler), result = std::move(result)]() mutable {
            std::move(handler)(std::move(result));
          });
        });
      },
      asio::use_awaitable);
}

}  // namespace vantorix::shell
