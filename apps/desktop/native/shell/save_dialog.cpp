#include "shell/save_dialog.h"

#include "shell/gobject.h"
#include "shell/main_thread_answer.h"

#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace vantorix::shell {
namespace {

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};

using Respond = Answered<SaveDialogResult>;

// What to do with the open dialog's response; freed once the response has been handled.
struct OpenDialog {
  Respond respond;
};

SaveDialogResult chosen_path(GtkFileChooser* chooser) {
  GObjectPtr<GFile> file(gtk_file_chooser_get_file(chooser));
  if (!file) return std::unexpected("the dialog gave no file");
  std::unique_ptr<gchar, GFreeDeleter> path(g_file_get_path(file.get()));
  if (!path) return std::unexpected("the chosen file or folder is not on a local disk");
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

GtkFileChooserNative* save_dialog(const SaveDialogRequest& request) {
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
  return dialog;
}

GtkFileChooserNative* folder_dialog() {
  return gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
}

void show_dialog(GtkFileChooserNative* dialog, Respond respond) {
  auto* open = new OpenDialog{std::move(respond)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), open);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

asio::awaitable<SaveDialogResult> choose_save_path(SaveDialogRequest request) {
  return answer_from_main_thread<SaveDialogResult>(
      [request = std::move(request)](Respond respond) { show_dialog(save_dialog(request), std::move(respond)); });
}

asio::awaitable<SaveDialogResult> choose_folder() {
  return answer_from_main_thread<SaveDialogResult>(
      [](Respond respond) { show_dialog(folder_dialog(), std::move(respond)); });
}

}  // namespace vantorix::shell
