#include "shell/ipc_request.h"

#include "shell/body_reader.h"
#include "shell/gobject.h"

#include <asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include <string>

namespace vantorix::shell {
namespace {

using namespace std::string_literals;

std::string body_of(const SchemeResponse& response) { return {response.body.begin(), response.body.end()}; }

TEST(IpcRequest, NamesArePercentDecodedToAnyBytes) {
  EXPECT_EQ(invocation_name("/api_token"), "api_token");
  EXPECT_EQ(invocation_name("/sign%5Fin"), "sign_in");
  EXPECT_EQ(invocation_name("/%FFlogout"), "\xFFlogout");
  EXPECT_EQ(invocation_name("/a%2"), "a%2");
  EXPECT_EQ(invocation_name("/a%zz"), "a%zz");
}

// Text from outside (a name, a path, a system message) that is not UTF-8 never makes writing the
// answer fail: it reaches the page with U+FFFD in place of the broken bytes.
TEST(IpcRequest, AnswersCarryingBrokenUtf8AreWrittenWithReplacementCharacters) {
  const auto rejection = answer_response(reject("Command " + invocation_name("/%FFlogout") + " not found"));
  EXPECT_EQ(rejection.status, 400u);
  EXPECT_EQ(body_of(rejection), "\"Command \xEF\xBF\xBDlogout not found\"");
  const auto answer = answer_response(nlohmann::json("cannot write /tmp/\xC3(.pdf"));
  EXPECT_EQ(body_of(answer), "\"cannot write /tmp/\xEF\xBF\xBD(.pdf\"");
  const auto ordered = answer_response(OrderedJson{nlohmann::ordered_json{{"command", "/opt/\xFF"}}});
  EXPECT_EQ(body_of(ordered), "{\"command\":\"/opt/\xEF\xBF\xBD\"}");
  EXPECT_EQ(body_of(refused_response("\xFE")),
            "\"invoke refused: \xEF\xBF\xBD may only be called by the application's own page\"");
}

TEST(IpcRequest, PayloadsAreReadStrictly) {
  const std::map<std::string, std::string> json_headers{{"content-type", "application/json"}};
  const auto bytes = [](std::string text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  EXPECT_EQ(std::get<nlohmann::json>(*invocation_payload(json_headers, {}, "logout")), nlohmann::json::object());
  EXPECT_EQ(std::get<nlohmann::json>(*invocation_payload(json_headers, bytes(R"({"a":1})"), "x")),
            nlohmann::json({{"a", 1}}));
  // JSON.stringify of a text cut inside an emoji.
  const auto cut = invocation_payload(json_headers, bytes(R"({"name":"Caf\ud83d.pdf"})"), "save_file");
  EXPECT_EQ(std::get<nlohmann::json>(*cut), nlohmann::json({{"name", "Caf\uFFFD.pdf"}}));
  for (const std::string text : {"{\"email\":\"a\"}\0{}"s, "{"s, std::string(200, '[') + std::string(200, ']')}) {
    EXPECT_EQ(invocation_payload(json_headers, bytes(text), "sign_in").error(),
              "invalid JSON payload for command sign_in");
  }
  const std::map<std::string, std::string> raw_headers{{"content-type", "application/octet-stream"}};
  EXPECT_EQ(std::get<Bytes>(*invocation_payload(raw_headers, bytes("\0\xFF"s), "export_write")), bytes("\0\xFF"s));
}

// Reads the body of the given bytes with the cap, running the main loop until the reader answers.
BodyRead read_all(const std::string& content, std::size_t cap) {
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(content.data(), content.size(), nullptr));
  asio::thread_pool pool(1);
  std::optional<BodyRead> read;
  read_body(pool.get_executor(), stream.get(), cap, [&read](BodyRead answer) { read = std::move(answer); });
  while (!read) g_main_context_iteration(nullptr, TRUE);
  return std::move(*read);
}

TEST(BodyReader, TakesABodyUpToItsCapWhole) {
  const std::string content(3 * 1024 * 1024 + 17, 'x');
  for (const std::size_t cap : {content.size(), content.size() + 1, kBodyCap}) {
    const BodyRead read = read_all(content, cap);
    ASSERT_TRUE(read.body) << cap;
    EXPECT_EQ(read.body->size(), content.size());
    EXPECT_EQ(read.taken, content.size());
  }
  EXPECT_EQ(read_all("", 0).body, Bytes{});
}

// A body above the cap is refused without being held whole: the reader stops at the first byte
// beyond the cap, however much more the page sent.
TEST(BodyReader, StopsAtTheFirstByteBeyondTheCap) {
  const std::string content(5 * 1024 * 1024, 'x');
  for (const std::size_t cap : {std::size_t{0}, std::size_t{1000}, std::size_t{2 * 1024 * 1024}, content.size() - 1}) {
    const BodyRead read = read_all(content, cap);
    ASSERT_FALSE(read.body) << cap;
    EXPECT_EQ(read.body.error(), "the request body is larger than " + std::to_string(cap) + " bytes");
    EXPECT_EQ(read.taken, cap + 1);
  }
}

TEST(BodyReader, ANullStreamIsAnEmptyBody) {
  asio::thread_pool pool(1);
  std::optional<BodyRead> read;
  read_body(pool.get_executor(), nullptr, 10, [&read](BodyRead answer) { read = std::move(answer); });
  ASSERT_TRUE(read && read->body);
  EXPECT_TRUE(read->body->empty());
}

}  // namespace
}  // namespace vantorix::shell
