// Fuzz target: one invocation from the page as the ipc scheme handler reads it. The input is the
// request path on its first line, then header lines ("name: value") up to an empty line, then the
// body. Whatever the page sends, reading it and writing the answer back must not throw, every
// answer must be JSON that reads back, and an accepted payload must have been one value only.

#include "base/json_reader.h"
#include "bridge/fuzz_checks.h"
#include "shell/command_args.h"
#include "shell/ipc_request.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace {

using namespace vantorix;

struct Request {
  std::string path;
  std::map<std::string, std::string> headers;
  Bytes body;
};

Request split(std::string_view input) {
  Request request;
  auto next_line = [&input] {
    const auto lf = input.find('\n');
    const std::string_view line = input.substr(0, lf);
    input = lf == std::string_view::npos ? std::string_view() : input.substr(lf + 1);
    return line;
  };
  request.path = next_line();
  for (std::string_view line = next_line(); !line.empty(); line = next_line()) {
    const auto colon = line.find(": ");
    if (colon != std::string_view::npos) request.headers[std::string(line.substr(0, colon))] = line.substr(colon + 2);
  }
  request.body.assign(input.begin(), input.end());
  return request;
}

std::string_view text_of(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A JSON answer must read back as the value it carries.
void check_json_answer(const shell::SchemeResponse& response, const nlohmann::json& expected) {
  const auto read = read_json(text_of(response.body));
  if (!read || *read != expected) std::abort();
}

// A rejection reaches the page as one JSON string.
void check_rejection(const shell::SchemeResponse& response) {
  const auto read = read_json(text_of(response.body));
  if (response.status != 400 || !read || !read->is_string()) std::abort();
}

template <typename T>
void check_argument(const std::expected<T, std::string>& read) {
  if (!read) check_rejection(shell::answer_response(reject(read.error())));
}

// The argument readers of the commands, whose rejection texts quote the page's values.
void read_arguments(const shell::Invocation& invocation) {
  const CommandArgs args(invocation.name, invocation);
  check_argument(args.text("name"));
  check_argument(args.u64("id"));
  check_argument(args.boolean("isError"));
  check_argument(args.header_text("name"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Request request = split(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string name = shell::invocation_name(request.path);
  if (read_json(text_of(shell::refused_response(name).body)) == std::nullopt) std::abort();
  check_rejection(shell::answer_response(reject("Command " + name + " not found")));

  auto payload = shell::invocation_payload(request.headers, request.body, name);
  if (!payload) {
    check_rejection(shell::answer_response(reject(payload.error())));
    return 0;
  }
  if (const auto* value = std::get_if<nlohmann::json>(&*payload)) {
    if (!request.body.empty()) fuzzing::check_read_back(text_of(request.body), *value);
    check_json_answer(shell::answer_response(*value), *value);
  }
  read_arguments(shell::Invocation{name, std::move(*payload), request.headers, nullptr});
  return 0;
}
