#pragma once
// The page's invocations over the "ipc" scheme, apart from the web view: the command name from
// the request's path, the payload from its body, and the answer written back. Everything here
// reads text the page sent, so nothing of it may throw or end the process.

#include "shell/app_origin.h"
#include "shell/command.h"
#include "shell/invocation.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vantorix::shell {

using Payload = decltype(Invocation::payload);

// The largest request body taken, of either kind. The large ones are raw: a document save_file
// writes (a report PDF) and a piece of a data export's file (the page sends those in pieces, but
// a file in one body up to this size is still taken: an attachment up to 20 MB, a large
// company's entries, 100,000 of them, about 30 MB). A JSON body is an object of small arguments.
inline constexpr std::size_t kBodyCap = std::size_t{64} << 20;
using ResponseHeaders = std::vector<std::pair<std::string, std::string>>;

struct SchemeResponse {
  unsigned status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
  ResponseHeaders headers;
};

// The request path without its leading "/", percent-decoded: "%" and two hexadecimal digits give
// one byte, anything else stands for itself. The result may be any bytes.
std::string invocation_name(std::string_view path);

// Whether the request carries raw bytes (an octet-stream body) rather than JSON.
bool has_raw_body(const std::map<std::string, std::string>& headers);

// The payload: the raw body for an octet-stream request, else the body read as strict JSON (an
// empty body is the empty object). Fails with the rejection text.
std::expected<Payload, std::string> invocation_payload(const std::map<std::string, std::string>& headers,
                                                       std::vector<std::uint8_t> body, std::string_view name);

// What an answer or a rejection sends back to the page (CORS headers for the app's origin included).
SchemeResponse answer_response(const CommandResult& result);

// The refusal of an invocation from anything but the application's own page.
SchemeResponse refused_response(std::string_view name);

// The CORS headers that let the app's origin read the answer.
ResponseHeaders cors_headers();

}  // namespace vantorix::shell
