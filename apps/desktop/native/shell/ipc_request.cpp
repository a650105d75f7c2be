/*
 * Translates between scheme requests and command invocations without touching the web view. On the
 * way in, the path gives the command name, and the content type decides whether the body stays raw
 * or is parsed as JSON. On the way out, a command's result becomes a status, a content type and
 * bytes.
 */
#include "shell/ipc_request.h"

#include "base/json_reader.h"
#include "base/json_text.h"
#include "base/percent_decode.h"

namespace vantorix::shell {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

SchemeResponse json_response(unsigned status, const std::string& text) {
  return SchemeResponse{status, "application/json", bytes_of(text), {}};
}

}  // namespace

// Only one leading slash is dropped, and before decoding, so a slash written as %2F is kept in the
// name.
std::string invocation_name(std::string_view path) {
  if (path.starts_with('/')) path.remove_prefix(1);
  return percent_decode_path(path);
}

// A prefix match, so parameters after the media type do not matter. The lookup relies on
// lower-case header names.
bool has_raw_body(const std::map<std::string, std::string>& headers) {
  const auto type = headers.find("content-type");
  return type != headers.end() && type->second.starts_with("application/octet-stream");
}

std::expected<Payload, std::string> invocation_payload(const std::map<std::string, std::string>& headers,
                                                       std::vector<std::uint8_t> body, std::string_view name) {
  // The raw check comes before the empty check, so an empty octet-stream body stays empty bytes
  // instead of becoming an empty JSON object.
  if (has_raw_body(headers)) return Payload(std::move(body));
  if (body.empty()) return Payload(nlohmann::json::object());
  auto parsed = read_json(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (!parsed) return std::unexpected("invalid JSON payload for command " + std::string(name));
  return Payload(std::move(*parsed));
}

SchemeResponse answer_response(const CommandResult& result) {
  SchemeResponse response;
  if (!result) {
    response = json_response(400, json_text(nlohmann::json(result.error())));
  } else if (const auto* bytes = std::get_if<Bytes>(&*result)) {
    response = SchemeResponse{200, "application/octet-stream", *bytes, {}};
  } else if (const auto* ordered = std::get_if<OrderedJson>(&*result)) {
    response = json_response(200, json_text(ordered->value));
  } else {
    response = json_response(200, json_text(std::get<nlohmann::json>(*result)));
  }
  // Set after the branches so that rejections carry the CORS headers too; without them the page
  // could not read the error text of a cross-origin answer.
  response.headers = cors_headers();
  return response;
}

SchemeResponse refused_response(std::string_view name) {
  return json_response(403, json_text(nlohmann::json("invoke refused: " + std::string(name) +
                                                     " may only be called by the application's own page")));
}

ResponseHeaders cors_headers() {
  return {{"Access-Control-Allow-Origin", std::string(kAppOrigin)},
          {"Access-Control-Allow-Methods", "POST"},
          {"Access-Control-Allow-Headers", "Content-Type, path, offset, name"},
          {"Vary", "Origin"}};
}

}  // namespace vantorix::shell
