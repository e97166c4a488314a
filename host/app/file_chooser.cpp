/*
 * Opens a modal native chooser for one local file and holds the gate while it is open. The chosen
 * path, or none, goes to the caller's handler. The handler, the gate and the purpose travel in a
 * heap Pending that the response callback owns. That callback frees the dialog, runs the handler
 * and releases the gate, even when the handler throws.
 */
#include "host/app/file_chooser.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

namespace quorvel::host {
namespace {

struct Pending {
  std::function<void(std::optional<std::string>)> done;
  LogicGate* gate;
  const char* purpose;
};

void chosen(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Owning the Pending here frees it on every path out of the callback.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = name;
      g_free(name);
    }
  }
  g_object_unref(dialog);
  // Released whatever the answer does, or every later event would wait for good; nothing may unwind
  // through GTK.
  struct Release {
    LogicGate* gate;
    ~Release() { gate->release(); }
  } release{pending->gate};
  try {
    pending->done(std::move(path));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quorvel-gui: %s failed: %s\n", pending->purpose, error.what());
  }
}

}  // namespace

void chooseFile(GtkWindow* parent, LogicGate& gate, FileChooserTexts texts, GtkFileFilter* filter,
                std::function<void(std::optional<std::string>)> done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(texts.title, parent, GTK_FILE_CHOOSER_ACTION_OPEN, texts.accept, "Annulla");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  if (filter != nullptr) gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
  // Held before the dialog shows; the one matching release is in `chosen`, so each hold gets its
  // release.
  gate.hold();
  auto pending = std::make_unique<Pending>(Pending{std::move(done), &gate, texts.purpose});
  g_signal_connect(dialog, "response", G_CALLBACK(&chosen), pending.release());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace quorvel::host
