/*
 * Sends HTTP POSTs with curl's blocking interface without blocking the coroutine that awaits them.
 * post() moves the request and the completion handler to a pool of four threads, perform() runs
 * the transfer there, and the result is posted back to the handler's executor. Failures to set up
 * or transfer become error texts, while any HTTP status counts as an answer.
 */
#include "platform_auth/transport.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <curl/curl.h>

#include <memory>

namespace vantorix::auth {
namespace {

using PostResult = std::expected<HttpResponse, std::string>;

struct EasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// curl may call this many times for one body, so it appends. Returning less than the bytes offered
// would make curl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

void global_init_once() {
  // A local static is initialized once even if several threads build transports at the same time.
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

PostResult perform(const HttpRequest& request, const Timeouts& timeouts) {
  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) return std::unexpected("cannot make an HTTP client");
  std::unique_ptr<curl_slist, ListFree> headers;
  for (const auto& [name, value] : request.headers) {
    // On failure the old list stays intact and owned; on success the returned head covers it, so
    // ownership is released first to avoid a double free.
    curl_slist* longer = curl_slist_append(headers.get(), (name + ": " + value).c_str());
    if (longer == nullptr) return std::unexpected("cannot make the request headers");
    headers.release();
    headers.reset(longer);
  }
  // A bare "Expect:" keeps curl from waiting for a 100 answer before sending the body.
  curl_slist* no_expect = curl_slist_append(headers.get(), "Expect:");
  if (no_expect == nullptr) return std::unexpected("cannot make the request headers");
  headers.release();
  headers.reset(no_expect);
  HttpResponse response;
  // Starts empty, so an empty text after a failure means curl gave no detail and the generic
  // message is used.
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Transfers run on pool threads, where curl's signal-based timeouts must not be used.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.whole_request.count()));
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  // curl keeps this pointer without copying, so the request must outlive the transfer.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK)
    return std::unexpected(error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(code));
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

}  // namespace

CurlTransport::CurlTransport(Timeouts timeouts) : timeouts_(timeouts), pool_(4) { global_init_once(); }

// Waits for queued and running transfers, which still use this object's pool and timeouts.
CurlTransport::~CurlTransport() { pool_.join(); }

asio::awaitable<PostResult> CurlTransport::post(HttpRequest request) {
  // The blocking transfer runs on the pool; the awaiting task resumes on its own executor.
  // A plain function, not a coroutine: g++ 12 mishandles lambda captures inside co_await.
  return asio::async_initiate<decltype(asio::use_awaitable), void(PostResult)>(
      [this, request = std::move(request)](auto handler) mutable {
        asio::post(pool_, [this, request = std::move(request), handler = std::move(handler)]() mutable {
          PostResult result = perform(request, timeouts_);
          // Taken before the handler is moved into the next lambda.
          auto executor = asio::get_associated_executor(handler);
          asio::post(executor, [handler = std::move(handler), result = std::move(result)]() mutable {
            std::move(handler)(std::move(result));
          });
        });
      },
      asio::use_awaitable);
}

}  // namespace vantorix::auth
