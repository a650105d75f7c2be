/*
 * Checks the ranking and the parsing of versions through their public functions. Pairs of texts,
 * the lower one first, run through one parameterized test; separate tests cover what must not
 * affect the rank and which texts are refused.
 */
#include "shell/updater/semver.h"

#include <gtest/gtest.h>

namespace vantorix::shell {
namespace {

Version parsed(std::string_view text) {
  auto version = parse_version(text);
  EXPECT_TRUE(version) << text << ": " << version.error();
  // After a failed parse the test is already marked as failed, and 0.0.0 stands in so that it can
  // run on.
  return version.value_or(Version{});
}

struct Ordered {
  std::string_view lower;
  std::string_view higher;
};

void PrintTo(const Ordered& pair, std::ostream* out) { *out << pair.lower << " < " << pair.higher; }

class VersionOrderTest : public ::testing::TestWithParam<Ordered> {};

TEST_P(VersionOrderTest, RanksTheLaterReleaseHigher) {
  const auto [lower, higher] = GetParam();
  EXPECT_LT(parsed(lower), parsed(higher)) << lower << " < " << higher;
  // The swapped operands show that the order also holds from the other side.
  EXPECT_GT(parsed(higher), parsed(lower)) << higher << " > " << lower;
}

// Pairs such as 0.2.9 and 0.2.10 or beta.2 and beta.11 would come out reversed if numbers were
// compared as text.
INSTANTIATE_TEST_SUITE_P(
    Precedence, VersionOrderTest,
    ::testing::Values(Ordered{"0.2.3", "0.2.4"}, Ordered{"0.2.3", "0.3.0"}, Ordered{"0.2.3", "1.0.0"},
                      Ordered{"0.2.9", "0.2.10"}, Ordered{"0.9.0", "0.10.0"}, Ordered{"0.2.3-beta.1", "0.2.3"},
                      Ordered{"1.0.0-alpha", "1.0.0-alpha.1"}, Ordered{"1.0.0-alpha.1", "1.0.0-alpha.beta"},
                      Ordered{"1.0.0-alpha.beta", "1.0.0-beta"}, Ordered{"1.0.0-beta.2", "1.0.0-beta.11"},
                      Ordered{"1.0.0-beta.11", "1.0.0-rc.1"}, Ordered{"1.0.0-rc.1", "1.0.0"},
                      Ordered{"0.2.3", "18446744073709551615.0.0"}));

TEST(VersionTest, BuildMetadataAndALeadingVDoNotChangeTheRank) {
  EXPECT_EQ(parsed("0.2.3+build.7"), parsed("0.2.3"));
  EXPECT_EQ(parsed("v0.2.3"), parsed("0.2.3"));
  EXPECT_EQ(parsed("1.0.0-rc.1+x-y"), parsed("1.0.0-rc.1"));
}

TEST(VersionTest, RefusesWhatIsNoSemanticVersion) {
  // The long number is one above the 64-bit maximum that the ranking test accepts.
  for (std::string_view text :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3-beta..1", "1.2.3-01", "1.2.3+",
        "1.2.3+a..b", "a.b.c", "1.2.3 ", " 1.2.3", "V1.2.3", "1.2.-3", "18446744073709551616.0.0", "1.2.3-beta_1"}) {
    EXPECT_FALSE(parse_version(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace vantorix::shell
