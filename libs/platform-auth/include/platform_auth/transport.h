#pragma once
// One HTTPS POST of the identity-provider client, behind an interface so that tests can watch
// exactly what goes out.

#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>

#include <chrono>
#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace vantorix::auth {

struct HttpRequest {
  std::string url;
  // Sent in this order.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // An answer of any status, or the description of a transport failure (connection, TLS,
  // sending, time-out).
  virtual asio::awaitable<std::expected<HttpResponse, std::string>> post(HttpRequest request) = 0;
};

struct Timeouts {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds whole_request{30'000};
};

// libcurl, one new easy handle per request, run on a small blocking pool so that runtime threads
// never wait on the network. Only http and https; redirects are not followed.
class CurlTransport final : public HttpTransport {
 public:
  explicit CurlTransport(Timeouts timeouts = {});
  ~CurlTransport() override;
  asio::awaitable<std::expected<HttpResponse, std::string>> post(HttpRequest request) override;

 private:
  Timeouts timeouts_;
  asio::thread_pool pool_;
};

}  // namespace vantorix::auth
