#include "app/command_args.h"
#include "app/dispatcher.h"

#include <gtest/gtest.h>

namespace vantorix {
namespace {

using nlohmann::json;

TEST(CommandNames, MatchExactlyByLengthAndBytes) {
  EXPECT_TRUE(is_command("api_url"));
  EXPECT_TRUE(is_command("assistant_command"));
  for (const char* name : {"api_url ", "Api_url", "api-url", "API_URL", "", "api", "plugin:window|destroy",
                           "a_name_longer_than_twenty"}) {
    EXPECT_FALSE(is_command(name)) << name;
  }
}

TEST(CommandArgs, RejectsAMissingKeyWithTheCommandsText) {
  const json payload = {{"name", "invoice.pdf"}};
  auto bytes = CommandArgs("save_file", payload).bytes("bytes");
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), "invalid args `bytes` for command `save_file`: command save_file missing required key bytes");
}

TEST(CommandArgs, RejectsAValueOfTheWrongType) {
  struct Case {
    json payload;
    std::string expected;
  };
  const Case cases[] = {
      {{{"id", "7"}}, "invalid args `id` for command `assistant_reply`: invalid type: string \"7\", expected u64"},
      {{{"id", -7}}, "invalid args `id` for command `assistant_reply`: invalid value: integer `-7`, expected u64"},
      {{{"id", 1.5}}, "invalid args `id` for command `assistant_reply`: invalid type: floating point `1.5`, expected u64"},
      {{{"id", nullptr}}, "invalid args `id` for command `assistant_reply`: invalid type: null, expected u64"},
  };
  for (const auto& c : cases) {
    auto id = CommandArgs("assistant_reply", c.payload).u64("id");
    ASSERT_FALSE(id) << c.payload;
    EXPECT_EQ(id.error(), c.expected);
  }
}

TEST(CommandArgs, ReadsTextNumbersFlagsAndBytes) {
  const json payload = {{"id", 18446744073709551615ull}, {"text", "ok"}, {"isError", true}, {"bytes", {0, 127, 255}}};
  const CommandArgs args("assistant_reply", payload);
  EXPECT_EQ(args.u64("id").value(), 18446744073709551615ull);
  EXPECT_EQ(args.text("text").value(), "ok");
  EXPECT_TRUE(args.boolean("isError").value());
  EXPECT_EQ(args.bytes("bytes").value(), (Bytes{0, 127, 255}));
  EXPECT_FALSE(args.boolean("text"));
}

// A body refused before it was read rejects the command's first argument, whatever its type.
TEST(CommandArgs, ARefusedBodyRejectsEveryKeyWithTheReason) {
  shell::Invocation invocation;
  invocation.payload = shell::RefusedBody{"the request body is larger than 10 bytes"};
  const CommandArgs args("bexio_get", invocation);
  EXPECT_EQ(args.text("path").error(), "invalid args `path` for command `bexio_get`: the request body is larger than 10 bytes");
  EXPECT_EQ(args.u64("id").error(), "invalid args `id` for command `bexio_get`: the request body is larger than 10 bytes");
  invocation.payload = json{{"path", "/2.0/contact"}};
  EXPECT_EQ(CommandArgs("bexio_get", invocation).text("path").value(), "/2.0/contact");
}

TEST(CommandArgs, RefusesBytesOutsideZeroTo255) {
  for (const json& bytes : {json{1, 256}, json{1, -1}, json{"a"}, json("ab")}) {
    EXPECT_FALSE(CommandArgs("save_file", json{{"bytes", bytes}}).bytes("bytes")) << bytes;
  }
}

}  // namespace
}  // namespace vantorix
