/*
 * Checks which names count as commands and how CommandArgs turns a payload or a header into typed
 * values. The error texts are compared in full, because a rejected command hands them on as its
 * answer. The cases use CommandArgs directly, on a JSON value or on an invocation built by hand,
 * so no command body runs.
 */
#include "shell/command_args.h"
#include "app/dispatcher.h"

#include <gtest/gtest.h>

namespace vantorix {
namespace {

using nlohmann::json;

TEST(CommandNames, MatchExactlyByLengthAndBytes) {
  EXPECT_TRUE(is_command("api_url"));
  EXPECT_TRUE(is_command("assistant_command"));
  // Near misses for both steps of the lookup. "Api_url" and "api-url" have the 7 bytes of
  // "api_url" and fail on content; "" and "api" lie below the shortest name, and the last two,
  // with 21 and 25 bytes, above the longest.
  for (const char* name :
       {"api_url ", "Api_url", "api-url", "API_URL", "", "api", "plugin:window|destroy", "a_name_longer_than_twenty"}) {
    EXPECT_FALSE(is_command(name)) << name;
  }
}

TEST(CommandArgs, RejectsAMissingKeyWithTheCommandsText) {
  const json payload = {{"id", 7}};
  auto text = CommandArgs("assistant_reply", payload).text("text");
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(),
            "invalid args `text` for command `assistant_reply`: command assistant_reply missing required key text");
  // The same text is expected for a raw body whose invocation has no "name" header.
  shell::Invocation invocation;
  invocation.payload = Bytes{'%', 'P'};
  EXPECT_EQ(CommandArgs("save_file", invocation).header_text("name").error(),
            "invalid args `name` for command `save_file`: command save_file missing required key name");
}

TEST(CommandArgs, RejectsAValueOfTheWrongType) {
  struct Case {
    json payload;
    std::string expected;
  };
  // Nothing is converted: the string "7" is no number. The integer -7 has the right kind but lies
  // outside the range, so it reads "invalid value" and not "invalid type".
  const Case cases[] = {
      {{{"id", "7"}}, "invalid args `id` for command `assistant_reply`: invalid type: string \"7\", expected u64"},
      {{{"id", -7}}, "invalid args `id` for command `assistant_reply`: invalid value: integer `-7`, expected u64"},
      {{{"id", 1.5}},
       "invalid args `id` for command `assistant_reply`: invalid type: floating point `1.5`, expected u64"},
      {{{"id", nullptr}}, "invalid args `id` for command `assistant_reply`: invalid type: null, expected u64"},
  };
  for (const auto& c : cases) {
    auto id = CommandArgs("assistant_reply", c.payload).u64("id");
    ASSERT_FALSE(id) << c.payload;
    EXPECT_EQ(id.error(), c.expected);
  }
}

TEST(CommandArgs, ReadsTextNumbersAndFlags) {
  // The id is 2^64 - 1, the largest u64; a detour through a signed integer or a double would not
  // bring it back unchanged.
  const json payload = {{"id", 18446744073709551615ull}, {"text", "ok"}, {"isError", true}};
  const CommandArgs args("assistant_reply", payload);
  EXPECT_EQ(args.u64("id").value(), 18446744073709551615ull);
  EXPECT_EQ(args.text("text").value(), "ok");
  EXPECT_TRUE(args.boolean("isError").value());
  // Tests that there is no value at all, since "text" holds a string; a flag that was read as
  // false is a different outcome.
  EXPECT_FALSE(args.boolean("text"));
}

// A body refused before it was read rejects the command's first argument, whatever its type.
TEST(CommandArgs, ARefusedBodyRejectsEveryKeyWithTheReason) {
  shell::Invocation invocation;
  invocation.payload = shell::RefusedBody{"the request body is larger than 10 bytes"};
  const CommandArgs args("bexio_get", invocation);
  EXPECT_EQ(args.text("path").error(),
            "invalid args `path` for command `bexio_get`: the request body is larger than 10 bytes");
  EXPECT_EQ(args.u64("id").error(),
            "invalid args `id` for command `bexio_get`: the request body is larger than 10 bytes");
  EXPECT_EQ(args.header_text("name").error(),
            "invalid args `name` for command `bexio_get`: the request body is larger than 10 bytes");
  // The same invocation with a JSON body reads normally again, so the refusal belongs to the
  // payload.
  invocation.payload = json{{"path", "/2.0/contact"}};
  EXPECT_EQ(CommandArgs("bexio_get", invocation).text("path").value(), "/2.0/contact");
}

// A header carries its text as the page's encodeURIComponent writes it.
TEST(CommandArgs, ReadsHeaderTextEncodedAsAUriComponent) {
  struct Case {
    std::string header;
    std::string expected;
  };
  // The position in a bad escape is that of its percent sign, counted from 0. %ED%A0%BD encodes
  // the surrogate U+D83D, which UTF-8 does not allow. The raw bytes of "é" are valid UTF-8 and
  // still refused, because they should have arrived escaped. An empty header is an empty text, not
  // a missing one.
  const Case cases[] = {
      {"Rechnung%202025-001%20M%C3%BCller%20%26%20S%C3%B6hne.pdf", "Rechnung 2025-001 Müller & Söhne.pdf"},
      {"a%2Fb%25.pdf", "a/b%.pdf"},
      {"", ""},
      {"x%2", "invalid args `name` for command `save_file`: the header holds a bad escape at 1"},
      {"x%zz", "invalid args `name` for command `save_file`: the header holds a bad escape at 1"},
      {"%FF", "invalid args `name` for command `save_file`: the header holds text that is not UTF-8"},
      {"%ED%A0%BD", "invalid args `name` for command `save_file`: the header holds text that is not UTF-8"},
      {"caf\xC3\xA9", "invalid args `name` for command `save_file`: the header holds a byte outside visible ASCII"},
      {"a\nb", "invalid args `name` for command `save_file`: the header holds a byte outside visible ASCII"},
  };
  for (const auto& c : cases) {
    shell::Invocation invocation;
    invocation.payload = Bytes{};
    invocation.headers.emplace("name", c.header);
    auto name = CommandArgs("save_file", invocation).header_text("name");
    EXPECT_EQ(name ? *name : name.error(), c.expected) << c.header;
  }
}

}  // namespace
}  // namespace vantorix
