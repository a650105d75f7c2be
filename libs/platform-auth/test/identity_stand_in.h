#pragma once
// Test support: the identity stand-in (tests/stand-ins/identity) in a child process on a free
// loopback port, its test controls, and running a coroutine to its end.

#include "stand_in_process.h"

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace vantorix::auth::testing {

class IdentityStandIn {
 public:
  // Starts the stand-in and waits until it listens; a failure ends the test program.
  IdentityStandIn() : process_("tests/stand-ins/identity/main.ts") {}

  std::string endpoint() const { return process_.origin() + "/"; }

  void reset() { control("POST", "reset"); }
  // A scripted answer: {operation, flow?, status?, body?, rawBody?, stall?, times?}.
  void script(const nlohmann::json& script) { control("POST", "script", script); }
  void expire_sessions() { control("POST", "expire-sessions"); }
  void set_expires_in(int seconds) { control("POST", "expires-in", {{"seconds", seconds}}); }
  // [{operation, headers: [[name, value]...], body}]
  nlohmann::json requests() { return control("GET", "requests"); }
  int refresh_count() { return control("GET", "counters")["refresh"].get<int>(); }

  nlohmann::json control(std::string_view method, std::string_view path, const nlohmann::json& body = nullptr) {
    return process_.control(method, path, body);
  }

 private:
  vantorix::testing::StandInProcess process_;
};

// Runs a coroutine on a fresh io_context until it ends and gives its result.
template <typename T>
T run(asio::awaitable<T> task) {
  asio::io_context context;
  auto future = asio::co_spawn(context, std::move(task), asio::use_future);
  context.run();
  return future.get();
}

}  // namespace vantorix::auth::testing
