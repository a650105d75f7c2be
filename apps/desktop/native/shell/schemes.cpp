// The two URL schemes of the web view: "vantorix" serves the embedded web application, "ipc"
// carries the page's command invocations and their answers.

#include "shell/application_impl.h"
#include "shell/log.h"

#include <libsoup/soup.h>

#include <cctype>

namespace vantorix::shell {
namespace {

constexpr const char* kAssetScheme = "vantorix";
constexpr const char* kIpcScheme = "ipc";

struct Response {
  guint status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
  std::vector<std::pair<std::string, std::string>> headers;
};

void finish(WebKitURISchemeRequest* request, Response response) {
  auto* bytes = g_bytes_new(response.body.data(), response.body.size());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> answer(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
  webkit_uri_scheme_response_set_status(answer.get(), response.status, nullptr);
  if (!response.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!response.content_type.empty()) {
    soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
  }
  for (const auto& [name, value] : response.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// ---- assets ----

void serve_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<Application::Impl*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto asset = serve_asset(*app->context.assets, path == nullptr ? "" : path);
  if (!asset) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, asset.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  Response response{200, asset->content_type, std::move(asset->body), {}};
  if (asset->is_html()) response.headers.emplace_back("Content-Security-Policy", app->context.content_security_policy);
  finish(request, std::move(response));
}

// ---- invocations ----

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::map<std::string, std::string> request_headers(WebKitURISchemeRequest* request) {
  std::map<std::string, std::string> headers;
  SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
  if (soup_headers == nullptr) return headers;
  soup_message_headers_foreach(
      soup_headers,
      [](const char* name, const char* value, gpointer out) {
        std::string key(name);
        for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        (*static_cast<std::map<std::string, std::string>*>(out))[key] = value;
      },
      &headers);
  return headers;
}

Bytes request_body(WebKitURISchemeRequest* request) {
  Bytes body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  GObjectPtr<GInputStream> owned(stream);
  std::array<std::uint8_t, 64 * 1024> chunk{};
  for (;;) {
    const gssize read = g_input_stream_read(stream, chunk.data(), chunk.size(), nullptr, nullptr);
    if (read <= 0) break;
    body.insert(body.end(), chunk.data(), chunk.data() + read);
  }
  return body;
}

std::vector<std::pair<std::string, std::string>> cors_headers() {
  return {{"Access-Control-Allow-Origin", std::string(kAppOrigin)},
          {"Access-Control-Allow-Methods", "POST"},
          {"Access-Control-Allow-Headers", "Content-Type, path"},
          {"Vary", "Origin"}};
}

Response answer_response(const CommandResult& result) {
  Response response;
  response.headers = cors_headers();
  if (!result) {
    response.status = 400;
    response.content_type = "application/json";
    response.body = bytes_of(nlohmann::json(result.error()).dump());
  } else if (const auto* bytes = std::get_if<Bytes>(&*result)) {
    response.content_type = "application/octet-stream";
    response.body = *bytes;
  } else if (const auto* ordered = std::get_if<OrderedJson>(&*result)) {
    response.content_type = "application/json";
    response.body = bytes_of(ordered->value.dump());
  } else {
    response.content_type = "application/json";
    response.body = bytes_of(std::get<nlohmann::json>(*result).dump());
  }
  return response;
}

// The responder completes the web view's request on the main thread, whichever thread answers.
std::shared_ptr<Responder> responder_for(WebKitURISchemeRequest* request) {
  g_object_ref(request);
  auto holder = std::shared_ptr<WebKitURISchemeRequest>(request, [](WebKitURISchemeRequest* r) {
    Application::run_on_main([r] { g_object_unref(r); });
  });
  return std::make_shared<Responder>([holder](CommandResult result) {
    Application::run_on_main([holder, result = std::move(result)] { finish(holder.get(), answer_response(result)); });
  });
}

// Only the application's own page in window "main" may invoke commands.
bool from_app_page(Application::Impl& app, WebKitURISchemeRequest* request, const std::map<std::string, std::string>& headers,
                   MainWindow*& window) {
  window = app.window_of(webkit_uri_scheme_request_get_web_view(request));
  if (window == nullptr || window->label() != kMainWindow || !window->shows_app_page()) return false;
  auto origin = headers.find("origin");
  return origin != headers.end() && origin->second == kAppOrigin;
}

void serve_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<Application::Impl*>(data);
  const auto headers = request_headers(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  MainWindow* window = nullptr;
  const bool allowed = from_app_page(*app, request, headers, window);
  if (method != nullptr && g_ascii_strcasecmp(method, "OPTIONS") == 0) {
    finish(request, Response{allowed ? 204u : 403u, {}, {}, allowed ? cors_headers() : decltype(cors_headers()){}});
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string name = percent_decode(path == nullptr ? "" : path);
  if (!name.empty() && name.front() == '/') name.erase(0, 1);
  if (!allowed) {
    finish(request, Response{403, "application/json", bytes_of(nlohmann::json("invoke refused: " + name + " may only be called by the application's own page").dump()), {}});
    return;
  }

  Invocation invocation;
  invocation.name = name;
  invocation.headers = headers;
  invocation.responder = responder_for(request);
  auto body = request_body(request);
  const auto type = headers.find("content-type");
  if (type != headers.end() && type->second.starts_with("application/octet-stream")) {
    invocation.payload = std::move(body);
  } else if (!body.empty()) {
    auto parsed = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded()) {
      invocation.responder->reject("invalid JSON payload for command " + name);
      return;
    }
    invocation.payload = std::move(parsed);
  }

  if (name.starts_with("plugin:")) {
    run_plugin_command(*app, *window, std::move(invocation));
    return;
  }
  auto responder = invocation.responder;
  if (!app->commands || !app->commands(*app->owner, std::move(invocation))) {
    responder->reject("Command " + name + " not found");
  }
}

}  // namespace

void register_schemes(Application::Impl& app, WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kAssetScheme, serve_asset_request, &app, nullptr);
  webkit_web_context_register_uri_scheme(context, kIpcScheme, serve_ipc_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {kAssetScheme, kIpcScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace vantorix::shell
