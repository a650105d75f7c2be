/*
 * Checks the address rule of transfer_allowed against a table of accepted and refused addresses,
 * without any network traffic.
 */
#include "shell/updater/http_fetch.h"

#include <gtest/gtest.h>

namespace vantorix::shell {
namespace {

TEST(TransferAllowed, HttpsAnywhereAndPlainHttpOnlyToLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://updates.example.com/latest.json", true},
      {"http://127.0.0.1:17105/latest.json", true},
      {"http://127.0.0.1/release", true},
      {"http://127.0.0.1", true},
      {"http://updates.example.com/latest.json", false},
      {"http://127.0.0.1.example.com/latest.json", false},
      {"http://127.0.0.10/latest.json", false},
      {"HTTP://127.0.0.1/latest.json", false},
      {"ftp://127.0.0.1/release", false},
      {"file:///tmp/release", false},
      {"https://", false},
      {"", false},
  };
  // Each row is checked even after one fails, and the address is printed to tell which; the last
  // row would print as empty.
  for (const Case& c : cases) EXPECT_EQ(transfer_allowed(c.url), c.allowed) << c.url;
}

}  // namespace
}  // namespace vantorix::shell
