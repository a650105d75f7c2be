/*
 * Feeds literal texts to the parsers and writers of the bridge's formats and compares the exact
 * result. The first tests go through parse_rendezvous, parse_call and parse_reply; the later ones
 * call read_json and read_json_document directly, since those decide what counts as JSON before
 * any field is looked at. Tables of texts run through one loop that prints the text on a failure.
 * The tests share only a constant, so they can run in any order.
 */
#include "bridge/messages.h"

#include "base/json_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vantorix {
namespace {

// The parentheses matter: with braces the initializer-list constructor would win and give the two
// characters "@a" instead of 64 times 'a'.
const std::string kSecret(64, 'a');

TEST(Rendezvous, ReadsTheFileAsTheDesktopWritesIt) {
  // The comparison of the whole text pins the order port, secret and the absence of spaces, which
  // a round trip alone would not notice.
  const std::string text = rendezvous_text({4711, kSecret});
  EXPECT_EQ(text, "{\"port\":4711,\"secret\":\"" + kSecret + "\"}");
  const auto read = parse_rendezvous(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->port, 4711);
  EXPECT_EQ(read->secret, kSecret);
}

TEST(Rendezvous, AcceptsWhatAStructReaderAccepts) {
  // Member order is free in an object but fixed in an array, where the port comes first. 65535 and
  // 0 are the two ends of the port's range. The repeated "extra" passes because only port and
  // secret are checked for repeats.
  for (const std::string text : {
           " { \"secret\" : \"s\" , \"port\" : 65535 } \n",
           R"({"port":1,"secret":"s","extra":[1,2],"extra":3})",
           R"([0,"s"])",
       }) {
    EXPECT_TRUE(parse_rendezvous(text)) << text;
  }
}

TEST(Rendezvous, RefusesAnythingElse) {
  // 70000 is above UINT16_MAX, -1 is not unsigned, and 80.0 is held as a floating-point number, so
  // it is refused although its value is whole. An array must have exactly two elements, and null
  // is neither an object nor an array.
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
  // A missing "arguments" does not fail the call, because it is the one field read as optional.
  EXPECT_TRUE(call->arguments.is_null());
  const auto listed = parse_call(R"(["entry",{"id":"7"}])");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->arguments, nlohmann::json({{"id", "7"}}));
  EXPECT_EQ(parse_reply(R"({"isError":true,"text":"x","more":1})"), (Reply{"x", true}));
}

TEST(CallAndReply, RefuseMalformedBodies) {
  // The last text fails although arguments may be left out: that holds for the object form only,
  // while the array form needs both elements.
  for (const std::string text : {R"({"arguments":{}})", R"({"name":1})", R"({"name":"a","name":"b"})",
                                 R"({"name":"a","arguments":1,"arguments":2})", R"(["a"])"}) {
    EXPECT_FALSE(parse_call(text)) << text;
  }
  // Both fields of a reply are required, and the string "true" is not taken for a boolean.
  for (const std::string text : {R"({"text":"x"})", R"({"text":"x","isError":"true"})", R"({"isError":false})"}) {
    EXPECT_FALSE(parse_reply(text)) << text;
  }
}

TEST(CallAndReply, CallBodyKeepsNameFirst) {
  // The json type sorts object members by key, so z, a comes out as a, z. Name stands before
  // arguments because call_body joins the text by hand.
  EXPECT_EQ(call_body("entry", {{"z", 1}, {"a", 2}}), R"({"name":"entry","arguments":{"a":2,"z":1}})");
  EXPECT_EQ(call_body("company", nullptr), R"({"name":"company","arguments":null})");
}

TEST(JsonReader, RefusesNestingBeyondTheLimit) {
  // A depth of 2 gives "[[]]", so both texts around the limit are well formed and differ only in
  // their depth.
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(read_json(nested(kMaxJsonDepth)));
  EXPECT_FALSE(read_json(nested(kMaxJsonDepth + 1)));
  // This text is also unclosed, so the refusal alone proves little; the point is that the call
  // returns at all, where one recursion per bracket could use up the stack.
  EXPECT_FALSE(read_json(std::string(1'000'000, '[')));
}

TEST(JsonReader, ANulByteIsNotWhiteSpace) {
  using namespace std::string_literals;
  // The s suffix keeps the length of the literal. Built from a plain pointer, the first text would
  // end before its NUL byte and read as a valid object.
  for (const std::string text : {"{\"id\":1,\"method\":\"ping\"}\0"s, "{\"id\":1}\0junk"s, "\0"s, "[1,\0 2]"s}) {
    EXPECT_FALSE(read_json(text)) << text.size();
  }
  // The three parsers hand their text to the same reader, so a trailing NUL byte must make each of
  // them fail too.
  EXPECT_FALSE(parse_call("{\"name\":\"company\"}\0"s));
  EXPECT_FALSE(parse_reply("{\"text\":\"x\",\"isError\":false}\0{}"s));
  EXPECT_FALSE(parse_rendezvous(rendezvous_text({4711, kSecret}) + "\0"s));
  EXPECT_TRUE(read_json(R"({"text":"\u0000 is fine escaped"})"));
}

TEST(JsonReader, TakesNumbersOfAnySizeAndKeepsTheTextOfTopLevelOnes) {
  const auto document = read_json_document(
      R"({"id":12345678901234567890123,"a":1e3,"b":-0.50,"c":1e400,"d":[1e400,-1E+999],"e":"1e400","f":7})");
  ASSERT_TRUE(document);
  const std::map<std::string, std::string, std::less<>> texts = {
      {"id", "12345678901234567890123"}, {"a", "1e3"}, {"b", "-0.50"}, {"c", "1e400"}, {"f", "7"}};
  // Only numbers directly in the top-level object have an entry, spelled as in the input: "1e3" is
  // not turned into 1000. The elements of d and the string e have none.
  EXPECT_EQ(document->member_number_texts, texts);
  // What no double holds is null, as a JavaScript peer would write it again.
  EXPECT_EQ(document->value.at("c"), nullptr);
  EXPECT_EQ(document->value.at("d"), nlohmann::json::array({nullptr, nullptr}));
  EXPECT_EQ(document->value.at("e"), "1e400");
  EXPECT_EQ(document->value.at("f"), 7);
  // An integer of 23 digits does not fit 64 bits, so the value is a rounded double and only the
  // kept text is exact.
  EXPECT_DOUBLE_EQ(document->value.at("id").get<double>(), 1.2345678901234568e22);

  // A repeated member keeps the text of the one that counts.
  const auto repeated = read_json_document(R"({"id":1,"id":"x"})");
  ASSERT_TRUE(repeated);
  // The later "x" counts and is no number, so the text "1" of the first id must be gone.
  EXPECT_TRUE(repeated->member_number_texts.empty());
  EXPECT_TRUE(read_json("1e400"));
  // Accepting 1e400 must not loosen the grammar: a missing comma, a leading zero or trailing
  // characters still fail.
  for (const std::string broken : {"1e", "-", "01", "1.", "[1e400 2]", "{\"a\":1-2}", "1e400x"}) {
    EXPECT_FALSE(read_json(broken)) << broken;
  }
}

// JavaScript writes a string cut inside an emoji with a lone surrogate escape; JSON allows it.
TEST(JsonReader, ReadsAnUnpairedSurrogateEscapeAsTheReplacementCharacter) {
  struct Case {
    std::string text;
    std::string read;
  };
  for (const auto& [text, read] : std::vector<Case>{
           {R"("Caf\ud83d")", "Caf\uFFFD"},
           {R"("\uDE00 after")", "\uFFFD after"},
           {R"("\ude00\ud83d")", "\uFFFD\uFFFD"},
           {R"("\ud83d\ud83d\ude00")", "\uFFFD\U0001F600"},
           {R"("\ud83d\u0041")", "\uFFFDA"},
           {R"("\ud83D\uDe00")", "\U0001F600"},
           {R"("\\ud83d")", "\\ud83d"},
           {R"("\"\ud83d")", "\"\uFFFD"},
       }) {
    const auto value = read_json(text);
    ASSERT_TRUE(value) << text;
    EXPECT_EQ(value->get<std::string>(), read) << text;
  }
  // Replacing an escape must not disturb the rest of the document: the text of id, the null for
  // 1e400 and the member name that itself holds a lone half.
  const auto document = read_json_document(R"({"id":7,"params":{"text":"Caf\ud83d","n":1e400},"k\udc00":2})");
  ASSERT_TRUE(document);
  EXPECT_EQ(document->member_number_texts.at("id"), "7");
  EXPECT_EQ(document->value.at("params"), nlohmann::json({{"text", "Caf\uFFFD"}, {"n", nullptr}}));
  EXPECT_EQ(document->value.at("k\uFFFD"), 2);
  const auto call = parse_call(R"({"name":"search_contacts","arguments":{"text":"Caf\ud83d"}})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->arguments.at("text"), "Caf\uFFFD");
  // These fail as JSON whatever the surrogate rule: no closing quote, too few or wrong hex digits,
  // or an escape outside a string.
  for (const std::string broken : {R"("\ud83d)", R"("\ud83")", R"("\ud83d\u")", R"("\uZZZZ")", R"(\ud83d)"}) {
    EXPECT_FALSE(read_json(broken)) << broken;
  }
}

}  // namespace
}  // namespace vantorix
