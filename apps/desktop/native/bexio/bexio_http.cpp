/*
 * Sends one GET with libcurl without blocking the coroutine that asks for it. bexio_http_get posts
 * the work to a pool of one thread, where perform sets up a client and the two collect callbacks
 * fill a BexioAnswer as data comes in. The result is then posted back to the executor of the
 * waiting handler. The strings and the result are moved from step to step, so the two threads
 * share no request data.
 */
#include "bexio/bexio_http.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

namespace vantorix {
namespace {

using GetResult = std::expected<BexioAnswer, std::string>;

// With these deleters each early return in perform frees what was made so far.
struct EasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One thread suffices: the bexio lock lets one request run at a time. Never destroyed, so that
// no exit waits on it.
asio::thread_pool& transfer_pool() {
  // A local static is initialised once, even when several threads arrive together. perform runs
  // only on this pool, so curl_global_init is done before the first client is made.
  static auto* pool = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return new asio::thread_pool(1);
  }();
  return *pool;
}

// A header value may hold visible ASCII and TAB only: anything else (a line break above all)
// would end the header early and let the token write headers of its own.
bool can_stand_in_header(std::string_view value) {
  // 32 is the blank and 126 the '~', so CR (13), LF (10), DEL (127) and the bytes of non-ASCII
  // UTF-8 fail. An empty value passes.
  return std::ranges::all_of(value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 32 && byte <= 126);
  });
}

// Returns a view into `text`, which must outlive it. For " \tvalue\r\n" first is 2 and the last is
// 6, giving 6 - 2 + 1 = 5 characters.
std::string_view trim_blanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// libcurl hands the body over in pieces, so each is appended. Returning any other count than it
// gave would abort the transfer.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* target) {
  auto* body = static_cast<Bytes*>(target);
  body->insert(body->end(), data, data + size * count);
  return size * count;
}

// libcurl calls this once for each whole header line. The status line and the empty last line have
// no colon and add nothing.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* target) {
  auto& headers = *static_cast<std::map<std::string, std::string>*>(target);
  const std::string_view line(data, size * count);
  // A status line starts another answer's headers (after a 100 Continue, say).
  if (line.starts_with("HTTP/")) headers.clear();
  const auto colon = line.find(':');
  if (colon != std::string_view::npos) {
    std::string name(trim_blanks(line.substr(0, colon)));
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only the first colon splits, so a value such as a URL stays whole. try_emplace leaves an
    // earlier value of the same name in place.
    headers.try_emplace(std::move(name), trim_blanks(line.substr(colon + 1)));
  }
  return size * count;
}

GetResult perform(const std::string& url, const std::string& token, const std::string& accept) {
  if (!can_stand_in_header(token)) return std::unexpected("the token cannot stand in an HTTP header");
  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) return std::unexpected("cannot make an HTTP client");
  std::unique_ptr<curl_slist, ListFree> headers;
  for (const std::string& header : {"Authorization: Bearer " + token, "Accept: " + accept}) {
    curl_slist* longer = curl_slist_append(headers.get(), header.c_str());
    if (longer == nullptr) return std::unexpected("cannot make the request headers");
    // curl_slist_append normally returns the same head again. Without release(), reset() would
    // free the very list it is given. If appending fails, `headers` still owns the old list.
    headers.release();
    headers.reset(longer);
  }
  BexioAnswer answer;
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* h = easy.get();
  // Following redirects is off in libcurl unless asked for, so a 302 comes back as an answer with
  // its own status.
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its timeouts, which do not go together with a transfer on
  // a second thread.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // 120 s become 120000 ms, and they cover the whole transfer, from connecting to the last byte of
  // the body.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(kBexioTimeout).count()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &answer.headers);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  const CURLcode code = curl_easy_perform(h);
  // Stays 0 when no answer came. A refused connection thus ends in the error below, while a 200
  // cut off halfway returns with status 200 and body_read false.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
  if (code == CURLE_OK) return answer;
  // With a status the answer came, and only its body fell short.
  if (answer.status != 0) {
    answer.body_read = false;
    return answer;
  }
  return std::unexpected(error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(code));
}

}  // namespace

// A plain function, not a coroutine: g++ 12 mishandles lambda captures inside co_await.
asio::awaitable<GetResult> bexio_http_get(std::string url, std::string token, std::string accept) {
  return asio::async_initiate<decltype(asio::use_awaitable), void(GetResult)>(
      [url = std::move(url), token = std::move(token), accept = std::move(accept)](auto handler) mutable {
        asio::post(transfer_pool(), [url = std::move(url), token = std::move(token), accept = std::move(accept),
                                     handler = std::move(handler)]() mutable {
          GetResult result = perform(url, token, accept);
          // Fetched before the next statement moves the handler away. Posting to it resumes the
          // coroutine on its own executor and not on the pool's thread.
          auto executor = asio::get_associated_executor(handler);
          asio::post(executor, [handler = std::move(handler), result = std::move(result)]() mutable {
            std::move(handler)(std::move(result));
          });
        });
      },
      asio::use_awaitable);
}

}  // namespace vantorix
