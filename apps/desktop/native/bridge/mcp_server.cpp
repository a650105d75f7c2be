#include "bridge/mcp_server.h"

#include "base/data_folder.h"
#include "base/json_reader.h"
#include "base/json_text.h"
#include "base/utf8.h"
#include "base/version.h"
#include "bridge/bridge_client.h"
#include "bridge/tool_list.h"

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace vantorix {
namespace {

using json = nlohmann::json;

constexpr std::array<std::string_view, 4> kProtocolVersions{"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};
constexpr std::string_view kInstructions =
    "Vantorix: a company's accounting (chart of accounts, journal, ledgers, balance sheet, income statement), "
    "contacts and invoices, read with the rights of the user signed in to the Vantorix app on this computer. "
    "Read-only. Amounts are decimal strings in the currency or unit given beside them. Dates are YYYY-MM-DD. "
    "Call `company` first.";
constexpr std::size_t kInputBufferSize = 8192;

// Reads the input line by line through a buffer of its own. Each byte is looked at once for the
// line end, so a long line costs no more than its length.
class LineReader {
 public:
  enum class Status { Line, End, Failed };

  explicit LineReader(ReadInput read) : read_(std::move(read)) {}

  // The next line with its LF (the last line may lack it).
  Status next(std::string& line) {
    while (true) {
      if (const auto lf = pending_.find('\n', scanned_); lf != std::string::npos) {
        line.assign(pending_, head_, lf + 1 - head_);
        head_ = scanned_ = lf + 1;
        return Status::Line;
      }
      // What is left is the start of a line: keep it alone before reading on.
      pending_.erase(0, head_);
      head_ = 0;
      scanned_ = pending_.size();
      const ssize_t got = read_(buffer_.data(), buffer_.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Status::Failed;
      if (got == 0) {
        if (pending_.empty()) return Status::End;
        line.swap(pending_);
        pending_.clear();
        scanned_ = 0;
        return Status::Line;
      }
      pending_.append(buffer_.data(), static_cast<std::size_t>(got));
    }
  }

 private:
  ReadInput read_;
  std::array<char, kInputBufferSize> buffer_{};
  std::string pending_;
  std::size_t head_ = 0;     // where the unread bytes start
  std::size_t scanned_ = 0;  // no LF before this
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string_view without_line_end(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos; }

json member_or_null(const json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? json(nullptr) : *found;
}

json initialize_result(const json& params) {
  std::string_view chosen = kProtocolVersions.front();
  const json asked = member_or_null(params, "protocolVersion");
  if (asked.is_string()) {
    for (const auto version : kProtocolVersions) {
      if (asked.get_ref<const std::string&>() == version) chosen = version;
    }
  }
  return {{"capabilities", {{"tools", json::object()}}},
          {"instructions", kInstructions},
          {"protocolVersion", chosen},
          {"serverInfo", {{"name", "vantorix"}, {"version", kVersion}}}};
}

json tool_result(std::string_view text, bool is_error) {
  return {{"content", json::array({{{"text", text}, {"type", "text"}}})}, {"isError", is_error}};
}

bool is_listed_tool(std::string_view name) {
  for (const auto& tool : tool_definitions()) {
    if (tool.at("name").get_ref<const std::string&>() == name) return true;
  }
  return false;
}

json call_tool(asio::io_context& runtime, const std::filesystem::path& rendezvous_file, const json& params) {
  const json name_value = member_or_null(params, "name");
  const std::string name = name_value.is_string() ? name_value.get<std::string>() : std::string();
  if (!is_listed_tool(name)) return tool_result("Unknown tool: " + name, true);
  json arguments = json::object();
  if (params.is_object() && params.contains("arguments")) arguments = params.at("arguments");
  auto pending =
      asio::co_spawn(runtime, forward_tool_call(rendezvous_file, name, std::move(arguments)), asio::use_future);
  runtime.restart();
  runtime.run();
  const Reply reply = pending.get();
  return tool_result(reply.text, reply.is_error);
}

// The request's id as the answer carries it: a number as it was written (so that 1e3 stays 1e3
// and no digit of a long one is lost), any other value compact with sorted keys.
std::string id_text(const JsonDocument& message) {
  if (const auto number = message.member_number_texts.find("id"); number != message.member_number_texts.end()) {
    return number->second;
  }
  return json_text(message.value.at("id"));
}

// The envelopes with their keys in ascending order; the id goes in as text.
std::string error_answer(std::string_view id, int code, std::string_view message) {
  const json error = {{"code", code}, {"message", message}};
  return "{\"error\":" + json_text(error) + ",\"id\":" + std::string(id) + ",\"jsonrpc\":\"2.0\"}";
}

std::string result_answer(std::string_view id, const json& result) {
  return "{\"id\":" + std::string(id) + ",\"jsonrpc\":\"2.0\",\"result\":" + json_text(result) + "}";
}

// The answer to one input line (without its line end), or none when the line gets no answer.
std::optional<std::string> answer_line(asio::io_context& runtime, const std::filesystem::path& rendezvous_file,
                                       std::string_view line) {
  const auto message = read_json_document(line);
  if (!message) return error_answer("null", -32700, "Parse error");
  if (!message->value.is_object() || !message->value.contains("id")) return std::nullopt;
  const json method = member_or_null(message->value, "method");
  if (!method.is_string()) return std::nullopt;
  const std::string id = id_text(*message);
  const json params = member_or_null(message->value, "params");
  const auto& name = method.get_ref<const std::string&>();
  if (name == "ping") return result_answer(id, json::object());
  if (name == "initialize") return result_answer(id, initialize_result(params));
  if (name == "tools/list") return result_answer(id, {{"tools", tool_definitions()}});
  if (name == "tools/call") return result_answer(id, call_tool(runtime, rendezvous_file, params));
  return error_answer(id, -32601, "Method not found");
}

}  // namespace

void run_mcp_lines(asio::io_context& runtime, const std::filesystem::path& rendezvous_file, ReadInput read,
                   WriteOutput write) {
  LineReader input(std::move(read));
  std::string line;
  while (input.next(line) == LineReader::Status::Line) {
    if (!is_valid_utf8(line)) return;
    const std::string_view content = without_line_end(line);
    if (is_blank(content)) continue;
    const auto answer = answer_line(runtime, rendezvous_file, content);
    if (answer && !write(*answer + "\n")) return;
  }
}

int run_mcp_server(asio::io_context& runtime) {
  const auto rendezvous_file = rendezvous_path();
  if (!rendezvous_file) {
    std::fputs("vantorix mcp: no data folder\n", stderr);
    return 1;
  }
  run_mcp_lines(
      runtime, *rendezvous_file, [](char* buffer, std::size_t size) { return ::read(STDIN_FILENO, buffer, size); },
      [](std::string_view answer) { return write_all(STDOUT_FILENO, answer); });
  return 0;
}

int mcp_main() {
  // A client that closed its end of standard output ends the loop through the failed write.
  std::signal(SIGPIPE, SIG_IGN);
  std::optional<asio::io_context> runtime;
  try {
    runtime.emplace(1);
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "vantorix mcp: %s\n", error.what());
    return 1;
  }
  return run_mcp_server(*runtime);
}

}  // namespace vantorix
