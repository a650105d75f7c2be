/*
 * Checks the reading and writing of one HTTP message over a socket pair. The read tests send raw
 * text through read_head and then read_body, in that order because the body needs the head's
 * headers and left-over bytes. The write tests run a response writer on the near end and compare
 * the exact bytes received.
 */
#include "http/message.h"

#include "http/loopback_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace vantorix::http {
namespace {

using testing::run_to_end;
using testing::SocketPair;

struct Message {
  RequestHead head;
  std::string body;
};

class HttpMessageTest : public ::testing::Test {
 protected:
  // Sends the bytes (then closes the sending side) and reads one message from them.
  IoResult<Message> read_message(const std::string& bytes) {
    // The bytes go out before the reader starts, so this helper suits messages that the socket's
    // buffers can hold.
    SocketPair pair(io_);
    pair.send(bytes);
    return run_to_end(io_, read_both(pair.near));
  }

  static asio::awaitable<IoResult<Message>> read_both(asio::ip::tcp::socket& stream) {
    auto head = co_await read_head(stream);
    if (!head) co_return std::unexpected(head.error());
    // The bytes in rest have already left the socket, so without them the body would lose its
    // start.
    auto body = co_await read_body(stream, head->headers, head->rest);
    if (!body) co_return std::unexpected(body.error());
    co_return Message{*head, *body};
  }

  std::string error_of(const std::string& bytes) {
    auto message = read_message(bytes);
    return message ? "no error" : message.error().message;
  }

  asio::io_context io_;
};

TEST_F(HttpMessageTest, ReadsFirstLineHeadersAndBody) {
  // The name ends at the first colon, so the host keeps its port. Spaces around name and value go,
  // those inside a value stay, and a line with no colon gives no header.
  auto message = read_message(
      "POST /call HTTP/1.1\r\nHost:127.0.0.1:8080\r\nContent-Length : 5\r\n  X-Odd  :  a b  \r\n"
      "no colon here\r\n\r\nhello");
  ASSERT_TRUE(message) << message.error().message;
  EXPECT_EQ(message->head.first_line, "POST /call HTTP/1.1");
  const Headers expected{{"host", "127.0.0.1:8080"}, {"content-length", "5"}, {"x-odd", "a b"}};
  EXPECT_EQ(message->head.headers, expected);
  EXPECT_EQ(message->body, "hello");
}

TEST_F(HttpMessageTest, HeaderValueFindsTheFirstOfAName) {
  const Headers headers{{"host", "a"}, {"host", "b"}};
  EXPECT_EQ(header_value(headers, "host"), "a");
  EXPECT_EQ(header_value(headers, "Host"), std::nullopt);
}

TEST_F(HttpMessageTest, HeadErrors) {
  // With 20000 bytes and no blank line, this head passes kMaxHeadBuffer (16384) before it can end.
  const std::string long_line(20000, 'x');
  struct Case {
    std::string bytes;
    std::string error;
  } cases[] = {
      {"", "closed before the head's end"},
      {"POST /call HTTP/1.1\nHost: x\n\n", "closed before the head's end"},
      {"POST /call HTTP/1.1\r\nX: " + long_line, "head too long"},
      {"POST /call HTTP/1.1\r\nX: \xFF\r\n\r\n", "head not UTF-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.bytes), c.error) << c.bytes.substr(0, 40);
}

TEST_F(HttpMessageTest, AHeadWhoseEndArrivesPastTheLimitIsKept) {
  const std::string filler(16300, 'x');
  auto message = read_message("GET / HTTP/1.1\r\nX: " + filler + "\r\nY: z\r\n\r\n");
  ASSERT_TRUE(message) << message.error().message;
  EXPECT_EQ(header_value(message->head.headers, "y"), "z");
}

// An optional plus is accepted and the first of two lengths wins: 3 before 5 gives "abc" out of
// "abcdefg". A number too large for 64 bits is a bad length, while 8388609, one above kMaxBody, is
// a readable number and so a body too long.
TEST_F(HttpMessageTest, ContentLengthRules) {
  struct Case {
    std::string length_headers;
    std::string rest;
    std::string body_or_error;
  } cases[] = {
      {"Content-Length: +12\r\n", "twelve bytes", "twelve bytes"},
      {"Content-Length: 3\r\nContent-Length: 5\r\n", "abcdefg", "abc"},
      {"", "ignored", ""},
      {"Content-Length: -1\r\n", "", "error: content-length"},
      {"Content-Length: 1 2\r\n", "", "error: content-length"},
      {"Content-Length: 0x10\r\n", "", "error: content-length"},
      {"Content-Length:\r\n", "", "error: content-length"},
      {"Content-Length: 99999999999999999999\r\n", "", "error: content-length"},
      {"Content-Length: 8388609\r\n", "", "error: body too long"},
      {"Content-Length: 100\r\n", std::string(60, 'a'), "error: closed before the body's end"},
  };
  for (const auto& c : cases) {
    auto message = read_message("POST /call HTTP/1.1\r\n" + c.length_headers + "\r\n" + c.rest);
    const std::string got = message ? message->body : "error: " + message.error().message;
    EXPECT_EQ(got, c.body_or_error) << c.length_headers;
  }
}

TEST_F(HttpMessageTest, ReadsABodyOfTheLargestSize) {
  const std::string body(kMaxBody, 'b');
  SocketPair pair(io_);
  // The sender needs its own thread: a send of this size may wait for room in the socket's
  // buffers, which comes only once the reader runs.
  std::thread sender([&] { pair.send("POST /call HTTP/1.1\r\nContent-Length: 8388608\r\n\r\n" + body); });
  auto message = run_to_end(io_, read_both(pair.near));
  sender.join();
  ASSERT_TRUE(message) << message.error().message;
  EXPECT_EQ(message->body.size(), kMaxBody);
}

// The length counts the compact body: {"error":"refused"} is 19 bytes, and a null body is written
// as the four bytes of null.
TEST_F(HttpMessageTest, JsonResponseWithItsReasonAndLength) {
  struct Case {
    std::uint16_t status;
    nlohmann::json body;
    std::string written;
  } cases[] = {
      {403,
       {{"error", "refused"}},
       "HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nContent-Length: 19\r\nConnection: close\r\n\r\n"
       "{\"error\":\"refused\"}"},
      {500, nullptr,
       "HTTP/1.1 500 Error\r\nContent-Type: application/json\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnull"},
  };
  for (const auto& c : cases) {
    SocketPair pair(io_);
    auto written = run_to_end(io_, write_json_response(pair.near, c.status, c.body));
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(pair.received(), c.written);
  }
}

// The exact bytes matter because nlohmann's default object sorts its keys, which would put isError
// before text.
TEST_F(HttpMessageTest, ReplyResponseWritesTextFirst) {
  SocketPair pair(io_);
  auto written = run_to_end(io_, write_reply_response(pair.near, 200, Reply{"ok", false}));
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(pair.received(),
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 29\r\nConnection: close\r\n\r\n"
            "{\"text\":\"ok\",\"isError\":false}");
}

}  // namespace
}  // namespace vantorix::http
