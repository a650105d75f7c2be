#include "shell/save_dialog.h"

#include "shell/application.h"
#include "shell/gobject.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace vantorix::shell {
namespace {

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};

// What to do with the open dialog's response; freed once the response has been handled.
struct OpenDialog {
  std::function<void(SaveDialogResult)> respond;
};

SaveDialogResult chosen_path(GtkFileChooser* chooser) {
  GObjectPtr<GFile> file(gtk_file_chooser_get_file(chooser));
  if (!file) return std::unexpected("the save dialog gave no file");
  std::unique_ptr<gchar, GFreeDeleter> path(g_file_get_path(file.get()));
  if (!path) return std::unexpected("the chosen file is not on a local disk");
  return std::filesystem::path(path.get());
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
  SaveDialogResult result = std::nullopt;
  if (response == GTK_RESPONSE_ACCEPT) result = chosen_path(GTK_FILE_CHOOSER(dialog));
  gtk_native_dialog_destroy(dialog);
  g_object_unref(dialog);
  open->respond(std::move(result));
}

void show_dialog(const SaveDialogRequest& request, std::function<void(SaveDialogResult)> respond) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
  if (request.filter) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter->label.c_str());
    gtk_file_filter_add_pattern(filter, ("*." + request.filter->extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  auto* open = new OpenDialog{std::move(respond)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), open);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

// A plain function, not a coroutine: g++ 12 mishandles lambda captures inside co_await.
asio::awaitable<SaveDialogResult> choose_save_path(SaveDialogRequest request) {
  return asio::async_initiate<decltype(asio::use_awaitable), void(SaveDialogResult)>(
      [request = std::move(request)](auto handler) mutable {
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        Application::run_on_main([request = std::move(request), shared] {
          show_dialog(request, [shared](SaveDialogResult result) {
            auto executor = asio::get_associated_executor(*shared);
            asio::post(executor, [shared, result = std::move(result)]() mutable {
              std::move (*shared)(std::move(result));
            });
          });
        });
      },
      asio::use_awaitable);
}

}  // namespace vantorix::shell
