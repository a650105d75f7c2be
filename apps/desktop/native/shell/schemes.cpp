// The two URL schemes of the web view: "vantorix" serves the embedded web application, "ipc"
// carries the page's command invocations and their answers.

#include "base/log.h"
#include "base/utf8.h"
#include "shell/application_impl.h"
#include "shell/body_reader.h"
#include "shell/ipc_request.h"

#include <asio/post.hpp>
#include <libsoup/soup.h>

#include <cctype>

namespace vantorix::shell {
namespace {

constexpr const char* kAssetScheme = "vantorix";
constexpr const char* kIpcScheme = "ipc";

// Wraps a SchemeResponse in WebKit's response object and completes the request with it.
// g_bytes_new copies the body, so the stream stays valid after the by-value response is destroyed,
// even if WebKit reads it later.
void finish(WebKitURISchemeRequest* request, SchemeResponse response) {
  GBytesPtr bytes(g_bytes_new(response.body.data(), response.body.size()));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> answer(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
  webkit_uri_scheme_response_set_status(answer.get(), response.status, nullptr);
  if (!response.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The type is set a second time as a plain header, which is where the page's transport script
  // looks to tell bytes from JSON. It goes in before the response's own headers, so a Content-Type
  // among those would replace it.
  if (!response.content_type.empty()) {
    soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
  }
  for (const auto& [name, value] : response.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

// ---- assets ----

void serve_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<Application::Impl*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto asset = serve_asset(*app->context.assets, path == nullptr ? "" : path);
  // A failed lookup ends the load with a GLib error carrying the lookup's text, so the page sees a
  // failed load and not a response with a status such as 404.
  if (!asset) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, asset.error().c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  SchemeResponse response{200, asset->content_type, std::move(asset->body), {}};
  // The policy governs documents, so scripts, images and other assets go out without it.
  if (asset->is_html()) response.headers.emplace_back("Content-Security-Policy", app->context.content_security_policy);
  finish(request, std::move(response));
}

// ---- invocations ----

std::map<std::string, std::string> request_headers(WebKitURISchemeRequest* request) {
  // Names are lowercased as they are copied, so "Origin" is stored as "origin" and from_app_page
  // finds it with one exact lookup. A name that comes twice keeps the later value. With no headers
  // at all the map is empty, which from_app_page then refuses.
  std::map<std::string, std::string> headers;
  SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
  if (soup_headers == nullptr) return headers;
  // The lambda captures nothing because libsoup takes a plain function pointer; the map reaches it
  // through the user data pointer.
  soup_message_headers_foreach(
      soup_headers,
      [](const char* name, const char* value, gpointer out) {
        std::string key(name);
        // The cast to unsigned char matters: std::tolower is undefined for the negative values a
        // plain char can hold.
        for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        (*static_cast<std::map<std::string, std::string>*>(out))[key] = value;
      },
      &headers);
  return headers;
}

// The responder completes the web view's request on the main thread, whichever thread answers.
std::shared_ptr<Responder> responder_for(WebKitURISchemeRequest* request) {
  // The answer may come long after the scheme handler has returned, so the request needs a
  // reference of its own until then.
  g_object_ref(request);
  // The last copy of the holder may be dropped on a runtime thread. The deleter therefore posts
  // the unref to the main thread and does not release the object where it happens to be.
  auto holder = std::shared_ptr<WebKitURISchemeRequest>(
      request, [](WebKitURISchemeRequest* r) { Application::run_on_main([r] { g_object_unref(r); }); });
  return std::make_shared<Responder>([holder](CommandResult result) {
    Application::run_on_main([holder, result = std::move(result)] { finish(holder.get(), answer_response(result)); });
  });
}

// Only the application's own page in window "main" may invoke commands.
bool from_app_page(Application::Impl& app, WebKitURISchemeRequest* request,
                   const std::map<std::string, std::string>& headers, MainWindow*& window) {
  // The window is handed out even when the answer is false, and may then be null; the caller may
  // use it only after a true answer.
  window = app.window_of(webkit_uri_scheme_request_get_web_view(request));
  if (window == nullptr || window->label() != kMainWindow || !window->shows_app_page()) return false;
  // A request without an Origin header is refused just like one with a foreign origin.
  auto origin = headers.find("origin");
  return origin != headers.end() && origin->second == kAppOrigin;
}

// On the main thread, once the payload is known: the shell's own commands or the program's.
void dispatch(Application::Impl& app, const std::string& window_label, Invocation invocation) {
  if (invocation.name.starts_with("plugin:")) {
    // The window is looked up again by its label because it may have closed while the body was
    // being read and parsed.
    auto window = app.windows.find(window_label);
    if (window == app.windows.end()) return invocation.responder->reject("the window " + window_label + " is gone");
    return run_plugin_command(app, *window->second, std::move(invocation));
  }
  // The name and the responder are copied first because the invocation is moved into the program's
  // handler. When that handler answers false, or none is set, these copies are what is left to
  // reject with.
  const std::string name = invocation.name;
  auto responder = invocation.responder;
  if (!app.commands || !app.commands(*app.owner, std::move(invocation))) {
    responder->reject("Command " + name + " not found");
  }
}

// A body read whole is parsed on the runtime, never on the main thread, and dispatched back there.
void parse_and_dispatch(Application::Impl& app, std::string window_label, Invocation invocation, Bytes body) {
  // The application is captured by reference, so it must outlive the work posted to the runtime.
  asio::post(app.runtime, [&app, window_label = std::move(window_label), invocation = std::move(invocation),
                           body = std::move(body)]() mutable {
    auto payload = invocation_payload(invocation.headers, std::move(body), invocation.name);
    // Rejecting from this runtime thread is fine, since the responder itself moves its answer to
    // the main thread.
    if (!payload) return invocation.responder->reject(std::move(payload.error()));
    invocation.payload = std::move(*payload);
    Application::run_on_main([&app, label = std::move(window_label), invocation = std::move(invocation)]() mutable {
      dispatch(app, label, std::move(invocation));
    });
  });
}

void serve_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<Application::Impl*>(data);
  auto headers = request_headers(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  MainWindow* window = nullptr;
  // Decided ahead of the method check, because the preflight answer depends on it too.
  const bool allowed = from_app_page(*app, request, headers, window);
  // The page posts from its own origin to the ipc scheme with a JSON or binary content type, which
  // makes the browser ask first with OPTIONS. An allowed page gets 204 with the CORS headers,
  // others get 403 without them.
  if (method != nullptr && g_ascii_strcasecmp(method, "OPTIONS") == 0) {
    finish(request,
           SchemeResponse{allowed ? 204u : 403u, {}, {}, allowed ? cors_headers() : decltype(cors_headers()){}});
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  const std::string name = invocation_name(path == nullptr ? "" : path);
  // Refused before a responder is made or any of the body is read.
  if (!allowed) {
    finish(request, refused_response(name));
    return;
  }

  Invocation invocation;
  invocation.name = name;
  invocation.headers = std::move(headers);
  invocation.responder = responder_for(request);
  GObjectPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
  // The label is captured in place of the window pointer, which could dangle by the time the read
  // ends.
  auto on_read = [app, label = window->label(), invocation = std::move(invocation)](BodyRead read) mutable {
    if (read.body) return parse_and_dispatch(*app, std::move(label), std::move(invocation), std::move(*read.body));
    log::debug(log::kShell, "ipc: the body of " + to_utf8_lossy(invocation.name) + " was refused after " +
                                std::to_string(read.taken) + " bytes (cap " + std::to_string(kBodyCap) +
                                "): " + read.body.error());
    // The command answers with its own rejection (export.writeFailed, an error text, invalid args).
    invocation.payload = RefusedBody{std::move(read.body.error()), read.taken > kBodyCap};
    // With nothing to parse, this path skips the runtime. The main-thread rule of dispatch then
    // rests on read_body calling back on that thread.
    dispatch(*app, label, std::move(invocation));
  };
  // The reading is given the blocking executor so that a slow or large body does not hold up the
  // main thread.
  read_body(app->blocking->get_executor(), body.get(), kBodyCap, std::move(on_read));
}

}  // namespace

// Both handlers get the application as a bare pointer with no destroy callback, so it has to
// outlive the web context.
void register_schemes(Application::Impl& app, WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kAssetScheme, serve_asset_request, &app, nullptr);
  webkit_web_context_register_uri_scheme(context, kIpcScheme, serve_ipc_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {kAssetScheme, kIpcScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    // Without this WebKit would refuse the page's cross-origin fetch to the ipc scheme before the
    // handler saw it.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace vantorix::shell
