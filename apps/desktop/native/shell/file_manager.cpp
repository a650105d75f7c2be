/*
 * Reveals an item through two chained asynchronous D-Bus steps: get the session bus, then call
 * ShowItems on it. A heap-allocated PendingReveal travels through the callbacks as their raw data
 * pointer, and whichever callback ends the chain answers and frees it. Opening a path is a direct
 * call that shares only the conversion to a file URI.
 */
#include "shell/file_manager.h"

#include "shell/gobject.h"
#include "shell/main_thread_answer.h"
#include "shell/main_window.h"

#include <gio/gio.h>

#include <memory>

namespace vantorix::shell {
namespace {

constexpr int kRevealTimeoutMs = 10'000;

// The reveal under way: the item's address and where its answer goes.
struct PendingReveal {
  std::string uri;
  Answered<OpenResult> respond;
};

// Takes ownership of the error and frees it, so the caller must not use the pointer afterwards.
std::string error_text(GError* raw_error) {
  GErrorPtr error(raw_error);
  return error ? error->message : "unknown error";
}

std::string file_uri(const std::filesystem::path& path) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  return GTextPtr(g_file_get_uri(file.get())).get();
}

// Ends the chain: the PendingReveal is owned here again and freed on both outcomes.
void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingReveal> pending(static_cast<PendingReveal*>(data));
  GError* error = nullptr;
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error));
  if (!reply) return pending->respond(std::unexpected("cannot reveal " + pending->uri + ": " + error_text(error)));
  pending->respond({});
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingReveal> pending(static_cast<PendingReveal*>(data));
  GError* error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &error));
  if (!bus) return pending->respond(std::unexpected("cannot reach the session bus: " + error_text(error)));
  // The "^as" format reads a C array of strings up to its null entry, so the terminator is
  // required.
  const gchar* uris[] = {pending->uri.c_str(), nullptr};
  GVariant* arguments = g_variant_new("(^ass)", uris, "");
  // release() passes ownership on to on_shown; keeping it here would free the PendingReveal before
  // the reply arrives.
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", arguments, nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kRevealTimeoutMs, nullptr, on_shown, pending.release());
}

}  // namespace

asio::awaitable<OpenResult> reveal_in_file_manager(std::filesystem::path item) {
  return answer_from_main_thread<OpenResult>([uri = file_uri(item)](Answered<OpenResult> respond) {
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new PendingReveal{uri, std::move(respond)});
  });
}

OpenResult open_path_with_default_handler(const std::filesystem::path& path) {
  return open_with_default_handler(file_uri(path));
}

}  // namespace vantorix::shell
