/*
 * Tests parse_config on whole texts: accepted ones by their values, refused ones by the exact
 * message. The positions in these messages depend on how far the parser has read when the reader
 * objects, so a change in the reading order shows up here as a different column.
 */
#include "context/config.h"

#include <gtest/gtest.h>

namespace vantorix {
namespace {

// Holds three keys that the reader does not know, "stage", "documents_url" and "updater_pubkey",
// to show that they do no harm.
constexpr const char* kComplete = R"({
  "stage": "local",
  "api_url": "http://127.0.0.1:17102",
  "documents_url": "http://127.0.0.1:17103",
  "client_id": "client",
  "user_pool_id": "eu-central-2_Pool",
  "domain": "auth.example.com",
  "callback_port": 1420,
  "updater_pubkey": "key"
})";

TEST(ParseConfig, ReadsTheFiveValuesAndIgnoresOtherKeys) {
  auto config = parse_config(kComplete);
  // The streamed error() is evaluated only when the assertion fails, which matters because it may
  // not be called on a result that holds a value.
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->domain, "auth.example.com");
  EXPECT_EQ(config->client_id, "client");
  EXPECT_EQ(config->api_url, "http://127.0.0.1:17102");
  EXPECT_EQ(config->user_pool_id, "eu-central-2_Pool");
  EXPECT_EQ(config->callback_port, 1420);
}

// The two texts also cover both ends of the port range, 0 and 65535.
TEST(ParseConfig, UserPoolIdNullOrAbsentIsNone) {
  for (const char* text : {R"({"api_url":"a","client_id":"c","domain":"d","callback_port":0,"user_pool_id":null})",
                           R"({"api_url":"a","client_id":"c","domain":"d","callback_port":65535})"}) {
    auto config = parse_config(text);
    ASSERT_TRUE(config) << config.error();
    EXPECT_FALSE(config->user_pool_id.has_value());
  }
}

struct Refused {
  // Becomes the last part of the test's name, so it must be unique and consist of letters, digits
  // and underscores.
  const char* name;
  const char* text;
  const char* message;
};

class ParseConfigRefuses : public testing::TestWithParam<Refused> {};

TEST_P(ParseConfigRefuses, WithAMessageNamingKeyLineAndColumn) {
  auto config = parse_config(GetParam().text);
  ASSERT_FALSE(config);
  EXPECT_EQ(config.error(), GetParam().message);
}

// Columns count the bytes read on the line. A string is reported at its closing quote: two spaces
// and the nine characters of "api_url" with its quotes give column 11. A number is reported one
// further: in the port_out_of_range case 70000 ends at column 21, and the brace that ends it is
// column 22.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseConfigRefuses,
    testing::Values(
        Refused{"missing_port", "{\"api_url\":\"a\",\n\"client_id\":\"c\",\n\"domain\":\"d\"}",
                "missing key `callback_port` at line 3 column 13"},
        Refused{"port_out_of_range",
                "{\"api_url\":\"a\",\"client_id\":\"c\",\"domain\":\"d\",\n\"callback_port\":70000}",
                "invalid value for `callback_port`: 70000 is outside 0..65535 at line 2 column 22"},
        Refused{"negative_port", "{\"api_url\":\"a\",\"client_id\":\"c\",\"domain\":\"d\",\"callback_port\":-1}",
                "invalid value for `callback_port`: a negative number is outside 0..65535 at line 1 column 63"},
        Refused{"api_url_twice",
                "{\"api_url\":\"a\",\n  \"api_url\":\"b\",\"client_id\":\"c\",\"domain\":\"d\",\"callback_port\":1}",
                "duplicate key `api_url` at line 2 column 11"},
        Refused{"wrong_type", "{\"api_url\":5,\"client_id\":\"c\",\"domain\":\"d\",\"callback_port\":1}",
                "invalid type for `api_url`: found an integer, expected a string at line 1 column 13"},
        Refused{"port_as_text", "{\"api_url\":\"a\",\"client_id\":\"c\",\"domain\":\"d\",\"callback_port\":\"1\"}",
                "invalid type for `callback_port`: found a string, expected an integer 0..65535 at line 1 column 63"},
        Refused{"not_an_object", "[1]", "expected a JSON object, found an array at line 1 column 1"}),
    [](const auto& info) { return info.param.name; });

TEST(ParseConfig, ReportsSyntaxErrorsWithTheirPosition) {
  auto config = parse_config("{\"api_url\": \"a\",\n  oops}");
  ASSERT_FALSE(config);
  EXPECT_EQ(config.error(), "parse error at line 2, column 3: syntax error while parsing object key - invalid literal");
}

// Makes a faulty configuration fail in the tests rather than when the application starts.
TEST(ParseConfig, TheCompiledInConfigurationParses) { EXPECT_TRUE(parse_config(compiled_config_text())); }

}  // namespace
}  // namespace vantorix
