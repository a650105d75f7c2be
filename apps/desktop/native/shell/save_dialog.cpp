#include "shell/save_dialog.h"

#include "shell/gobject.h"
#include "shell/main_thread_answer.h"

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <memory>

namespace vantorix::shell {
namespace {

using Respond = Answered<SaveDialogResult>;

// One dialog at a time: the ones asked for while another is open wait here, in order, and open
// when it closes. Main thread only.
struct DialogQueue {
  GtkWindow* parent = nullptr;
  bool open = false;
  std::deque<std::function<void()>> waiting;
};

DialogQueue& dialogs() {
  static DialogQueue queue;
  return queue;
}

void open_when_free(std::function<void()> show) {
  DialogQueue& queue = dialogs();
  if (queue.open) return queue.waiting.push_back(std::move(show));
  queue.open = true;
  show();
}

void dialog_closed() {
  DialogQueue& queue = dialogs();
  queue.open = false;
  if (queue.waiting.empty()) return;
  auto next = std::move(queue.waiting.front());
  queue.waiting.pop_front();
  open_when_free(std::move(next));
}

// What to do with the open dialog's response; freed once the response has been handled.
struct OpenDialog {
  Respond respond;
};

SaveDialogResult chosen_path(GtkFileChooser* chooser) {
  GObjectPtr<GFile> file(gtk_file_chooser_get_file(chooser));
  if (!file) return std::unexpected("the dialog gave no file");
  GTextPtr path(g_file_get_path(file.get()));
  if (!path) return std::unexpected("the chosen file or folder is not on a local disk");
  return std::filesystem::path(path.get());
}

// The dialog's reference, taken when it was built, is released here.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
  GObjectPtr<GtkNativeDialog> owned(dialog);
  SaveDialogResult result = std::nullopt;
  if (response == GTK_RESPONSE_ACCEPT) result = chosen_path(GTK_FILE_CHOOSER(dialog));
  gtk_native_dialog_destroy(dialog);
  open->respond(std::move(result));
  dialog_closed();
}

// Transient for the main window and modal, so the window takes no input meanwhile and the
// window manager keeps the dialog above it.
GtkFileChooserNative* new_dialog(GtkFileChooserAction action) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(nullptr, dialogs().parent, action, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  return dialog;
}

GtkFileChooserNative* save_dialog(const SaveDialogRequest& request) {
  GtkFileChooserNative* dialog = new_dialog(GTK_FILE_CHOOSER_ACTION_SAVE);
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

GtkFileChooserNative* folder_dialog() { return new_dialog(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER); }

// Builds the dialog only when its turn comes, so that it belongs to the window as it is then.
void show_dialog(std::function<GtkFileChooserNative*()> build, Respond respond) {
  open_when_free([build = std::move(build), respond = std::move(respond)] {
    GtkFileChooserNative* dialog = build();
    auto* open = new OpenDialog{respond};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), open);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
}

}  // namespace

void set_dialog_parent(GtkWindow* window) { dialogs().parent = window; }

asio::awaitable<SaveDialogResult> choose_save_path(SaveDialogRequest request) {
  return answer_from_main_thread<SaveDialogResult>([request = std::move(request)](Respond respond) {
    show_dialog([request] { return save_dialog(request); }, std::move(respond));
  });
}

asio::awaitable<SaveDialogResult> choose_folder() {
  return answer_from_main_thread<SaveDialogResult>(
      [](Respond respond) { show_dialog(folder_dialog, std::move(respond)); });
}

}  // namespace vantorix::shell
