/*
 * Pins the bounds and the syntax of parse_unsigned_decimal: what it reads as a number and what it
 * refuses.
 */
#include "http/text.h"

#include <gtest/gtest.h>

#include <string>

namespace vantorix {
namespace {

TEST(UnsignedDecimal, ReadsDigitsWithOptionalPlus) {
  EXPECT_EQ(parse_unsigned_decimal("12", 100), 12u);
  EXPECT_EQ(parse_unsigned_decimal("+12", 100), 12u);
  EXPECT_EQ(parse_unsigned_decimal("0065535", 65535), 65535u);
  EXPECT_EQ(parse_unsigned_decimal("18446744073709551615", UINT64_MAX), UINT64_MAX);
}

TEST(UnsignedDecimal, RefusesAnythingElse) {
  for (const char* bad : {"", "+", "-1", "1 2", "0x10", " 1", "1.0", "++1"}) {
    EXPECT_FALSE(parse_unsigned_decimal(bad, UINT64_MAX)) << bad;
  }
  // One above the given maximum, then one above the largest 64-bit value, which must not wrap to
  // 0.
  EXPECT_FALSE(parse_unsigned_decimal("65536", 65535));
  EXPECT_FALSE(parse_unsigned_decimal("18446744073709551616", UINT64_MAX));
}

}  // namespace
}  // namespace vantorix
