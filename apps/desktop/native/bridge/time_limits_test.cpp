/*
 * Checks the defaults and their replacement through the environment, which the whole process
 * shares. The fixture therefore clears the three variables before and after each test, so that no
 * value leaks into the next one.
 */
#include "bridge/time_limits.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vantorix {
namespace {

using namespace std::chrono_literals;

constexpr const char* kNames[] = {"VANTORIX_BRIDGE_REPLY_WAIT", "VANTORIX_BRIDGE_READ_LIMIT",
                                  "VANTORIX_BRIDGE_EXCHANGE_LIMIT"};

class BridgeTimeLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A name missing from kNames would keep its value from the outside and could fail the test of
    // the defaults.
    for (const char* name : kNames) ::unsetenv(name);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(BridgeTimeLimitsTest, WithoutTheEnvironmentTheShippedLimitsHold) {
  const BridgeTimeLimits limits = bridge_time_limits();
  EXPECT_EQ(limits.reply_wait, 120s);
  EXPECT_EQ(limits.request_read, 10s);
  EXPECT_EQ(limits.exchange, 150s);
  EXPECT_GT(limits.exchange, limits.reply_wait);  // the desktop's wait ends first
}

TEST_F(BridgeTimeLimitsTest, TheTestBuildTakesEachLimitFromItsVariable) {
  ::setenv("VANTORIX_BRIDGE_REPLY_WAIT", "2", 1);
  ::setenv("VANTORIX_BRIDGE_EXCHANGE_LIMIT", "4", 1);
  const BridgeTimeLimits limits = bridge_time_limits();
  EXPECT_EQ(limits.reply_wait, 2s);
  // Its variable is not set, so this limit keeps its default while its neighbours change.
  EXPECT_EQ(limits.request_read, 10s);
  EXPECT_EQ(limits.exchange, 4s);
}

TEST_F(BridgeTimeLimitsTest, AValueThatIsNotWholeSecondsAboveZeroLeavesTheShippedLimit) {
  // The last value overflows long long; " 2" fails because from_chars skips no leading space.
  for (const char* value : {"", "0", "-3", "2s", "1.5", " 2", "99999999999999999999"}) {
    ::setenv("VANTORIX_BRIDGE_REPLY_WAIT", value, 1);
    EXPECT_EQ(bridge_time_limits().reply_wait, 120s) << '"' << value << '"';
  }
}

}  // namespace
}  // namespace vantorix
