/*
 * Pins the bexio rules at their edges: which paths pass, what is left of the spacing, when the
 * pause after a 429 ends and how the two rate-limit headers turn into a wait. The rules are plain
 * functions of their arguments, so the tests need no server, clock or sleep. Paths and header
 * pairs stand in tables, and the failing row is printed with the message.
 */
#include "bexio/bexio_rules.h"

#include <gtest/gtest.h>

namespace vantorix {
namespace {

using namespace std::chrono_literals;

TEST(BexioPathRule, AdmitsThePathsTheImportAsks) {
  // The last entry is a bare prefix: the rule asks for nothing after the version. Digits, '_', '-'
  // and a single '.' may stand anywhere behind it.
  for (std::string_view path :
       {"/2.0/company_profile", "/2.0/accounts?limit=2000&offset=0",
        "/3.0/accounting/manual_entries?limit=2000&offset=4000", "/3.0/files?archived_state=all&limit=2000&offset=2000",
        "/3.0/files/17/usage", "/3.0/files/17/download", "/4.0/some_thing-else.json", "/2.0/"}) {
    EXPECT_TRUE(is_allowed_bexio_path(path)) << path;
  }
}

TEST(BexioPathRule, RefusesWhatCouldLeaveTheApiOrChangeTheRequest) {
  // The entries are string_views so that one can hold a zero byte: it is given its length of 8,
  // without which it would end at "/2.0/a", a path that is admitted. "/2.0/a..b" climbs to no
  // parent folder and is refused all the same, because the rule looks for ".." anywhere.
  // "/2.0//evil.example@x" falls to its '@'; a double slash behind the prefix is no reason by
  // itself.
  for (std::string_view path : std::initializer_list<std::string_view>{"",
                                                                       "/",
                                                                       "2.0/accounts",
                                                                       "/2.0",
                                                                       "/1.0/accounts",
                                                                       "/5.0/accounts",
                                                                       "/2.0accounts",
                                                                       "/2.1/accounts",
                                                                       "/2.0/../admin",
                                                                       "/2.0/a/..",
                                                                       "/3.0/files/..%2fsecret",
                                                                       "/3.0/..",
                                                                       "/2.0/a..b",
                                                                       "/2.0/%2e%2e/x",
                                                                       "/2.0/%2E%2E/x",
                                                                       "/2.0/a%20b",
                                                                       "/2.0/a b",
                                                                       "/2.0/a+b",
                                                                       "/2.0/a#b",
                                                                       "/2.0/a,b",
                                                                       "/2.0/a:b",
                                                                       "/2.0/a\\b",
                                                                       "/2.0/a@evil.example",
                                                                       "/2.0/contact\r\nHost: evil.example",
                                                                       "/2.0/contact\n",
                                                                       "/2.0/a\tb",
                                                                       std::string_view("/2.0/a\0b", 8),
                                                                       "/2.0/zürich",
                                                                       "/2.0/\xC3\xA9",
                                                                       "/2.0/A\xE2\x80\xAE",
                                                                       "https://evil.example/2.0/x",
                                                                       "//evil.example/2.0/x",
                                                                       "/2.0//evil.example@x",
                                                                       "http://127.0.0.1/2.0/",
                                                                       "/2.0/accounts?limit=1;drop",
                                                                       "/2.0/x?next=https://evil.example",
                                                                       "/2.0/x?a=%26b",
                                                                       "/2.0/accounts\x7f",
                                                                       "/2.0/a'b",
                                                                       "/2.0/a\"b",
                                                                       "/2.0/a<b>",
                                                                       "/2.0/a*b",
                                                                       "/2.0/a~b"}) {
    EXPECT_FALSE(is_allowed_bexio_path(path)) << path;
  }
}

TEST(BexioPathRule, ComparesThePrefixByteForByte) {
  // The backslash stands where the prefix needs its closing slash. The second path shows that a
  // leading blank is not trimmed off first.
  EXPECT_FALSE(is_allowed_bexio_path("/2.0\\/accounts"));
  EXPECT_FALSE(is_allowed_bexio_path(" /2.0/accounts"));
}

TEST(BexioSpacing, LeavesWhatIsMissingToOnePointOneSeconds) {
  EXPECT_EQ(spacing_left(0ns), 1100ms);
  EXPECT_EQ(spacing_left(1s), 100ms);
  // 1100000000 - 1099999999 leaves 1 ns: the rest is not rounded down to milliseconds, which would
  // let a request start early.
  EXPECT_EQ(spacing_left(1099999999ns), 1ns);
  EXPECT_EQ(spacing_left(250ms), 850ms);
}

TEST(BexioPauseAfter429, HoldsForSixHundredWholeSeconds) {
  EXPECT_TRUE(bexio_pause_holds(0s));
  EXPECT_TRUE(bexio_pause_holds(599s));
  // One nanosecond short of 600 s is cut to 599 whole seconds and still holds; at exactly 600 s
  // the comparison turns false.
  EXPECT_TRUE(bexio_pause_holds(599999999999ns));
  EXPECT_FALSE(bexio_pause_holds(600s));
  EXPECT_FALSE(bexio_pause_holds(3600s));
}

TEST(BexioRateLimitHeaders, WaitOnlyWhenBothCountAndFewAreLeft) {
  using Header = std::optional<std::string_view>;
  // One pair of header values and the wait it must give. An empty optional means the header is
  // missing, or for `wait` that there is none, which differs from a wait of zero seconds.
  struct Case {
    Header remaining;
    Header reset;
    std::optional<std::chrono::seconds> wait;
  };
  // The first six rows have fewer than 3 requests left and wait for the reset, at most 120 s, plus
  // one: 119 gives 120 s, while 120, 300 and the largest 64-bit number all give 121 s. With 3 left
  // there is no wait. In the rest a value is missing or is not a whole unsigned number: "+" has no
  // digit, 18446744073709551616 is one too large, and "2\t" passes the check for visible
  // characters but not the parser.
  const Case cases[] = {
      {"2", "300", 121s},
      {"+2", "0", 1s},
      {"0", "5", 6s},
      {"1", "120", 121s},
      {"1", "119", 120s},
      {"0", "18446744073709551615", 121s},
      {"3", "300", std::nullopt},
      {"100", "0", std::nullopt},
      {std::nullopt, "300", std::nullopt},
      {"2", std::nullopt, std::nullopt},
      {"-1", "5", std::nullopt},
      {"2", "-1", std::nullopt},
      {"+", "5", std::nullopt},
      {"", "5", std::nullopt},
      {"1.5", "5", std::nullopt},
      {"2", "2 s", std::nullopt},
      {"2", "1.5", std::nullopt},
      {"2\t", "5", std::nullopt},
      {"\xD9\xA2", "5", std::nullopt},  // an Arabic-Indic two
      {"2", "18446744073709551616", std::nullopt},
      {"0x2", "5", std::nullopt},
  };
  for (const auto& c : cases) {
    // Comparing the optionals also tells "no wait" from a wrong number of seconds. A missing
    // header is printed as "(none)", since an empty optional must not be dereferenced.
    EXPECT_EQ(low_remaining_wait(c.remaining, c.reset), c.wait)
        << (c.remaining ? *c.remaining : "(none)") << " / " << (c.reset ? *c.reset : "(none)");
  }
}

}  // namespace
}  // namespace vantorix
