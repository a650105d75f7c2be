#include "bridge/messages.h"

#include "bridge/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace vantorix {
namespace {

const std::string kSecret(64, 'a');

TEST(Rendezvous, ReadsTheFileAsTheDesktopWritesIt) {
  const std::string text = rendezvous_text({4711, kSecret});
  EXPECT_EQ(text, "{\"port\":4711,\"secret\":\"" + kSecret + "\"}");
  const auto read = parse_rendezvous(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->port, 4711);
  EXPECT_EQ(read->secret, kSecret);
}

TEST(Rendezvous, AcceptsWhatAStructReaderAccepts) {
  for (const std::string text : {
           " { \"secret\" : \"s\" , \"port\" : 65535 } \n",
           R"({"port":1,"secret":"s","extra":[1,2],"extra":3})",
           R"([0,"s"])",
       }) {
    EXPECT_TRUE(parse_rendezvous(text)) << text;
  }
}

TEST(Rendezvous, RefusesAnythingElse) {
  for (const std::string text : {
           R"({"port":70000,"secret":"s"})",
           R"({"port":-1,"secret":"s"})",
           R"({"port":"80","secret":"s"})",
           R"({"port":80.0,"secret":"s"})",
           R"({"port":80})",
           R"({"port":80,"secret":7})",
           R"({"port":80,"port":81,"secret":"s"})",
           R"({"port":80,"secret":"s","secret":"t"})",
           R"({"port":80,"secret":"s"} x)",
           R"({"port":80,"secret":"s"}{})",
           R"([80])",
           R"([80,"s",1])",
           "",
           "null",
       }) {
    EXPECT_FALSE(parse_rendezvous(text)) << text;
  }
}

TEST(CallAndReply, ReadTheirFields) {
  const auto call = parse_call(R"({"name":"company"})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->name, "company");
  EXPECT_TRUE(call->arguments.is_null());
  const auto listed = parse_call(R"(["entry",{"id":"7"}])");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->arguments, nlohmann::json({{"id", "7"}}));
  EXPECT_EQ(parse_reply(R"({"isError":true,"text":"x","more":1})"), (Reply{"x", true}));
}

TEST(CallAndReply, RefuseMalformedBodies) {
  for (const std::string text : {R"({"arguments":{}})", R"({"name":1})", R"({"name":"a","name":"b"})",
                                 R"({"name":"a","arguments":1,"arguments":2})", R"(["a"])"}) {
    EXPECT_FALSE(parse_call(text)) << text;
  }
  for (const std::string text : {R"({"text":"x"})", R"({"text":"x","isError":"true"})", R"({"isError":false})"}) {
    EXPECT_FALSE(parse_reply(text)) << text;
  }
}

TEST(CallAndReply, CallBodyKeepsNameFirst) {
  EXPECT_EQ(call_body("entry", {{"z", 1}, {"a", 2}}), R"({"name":"entry","arguments":{"a":2,"z":1}})");
  EXPECT_EQ(call_body("company", nullptr), R"({"name":"company","arguments":null})");
}

TEST(JsonReader, RefusesNestingBeyondTheLimit) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(read_json(nested(kMaxJsonDepth)));
  EXPECT_FALSE(read_json(nested(kMaxJsonDepth + 1)));
  EXPECT_FALSE(read_json(std::string(1'000'000, '[')));
}

}  // namespace
}  // namespace vantorix
