/*
 * Saves an exported file through a modal native save dialog, then writes it asynchronously with
 * GIO, replacing any existing file. One heap Request carries the file, the done callback, the gate
 * and the GObjects from `save` to `chosen` to `written`. Each callback takes ownership and hands
 * the Request on by releasing it. The Request's destructor unrefs the dialog and the target. Every
 * outcome, whether cancelled, failed or saved, reaches `done` through the gate.
 */
#include "host/app/gtk_file_saver.h"

#include <memory>
#include <string>
#include <utility>

namespace quorvel::host {
namespace {

// One save, from the dialog to the written file; owned by whichever callback runs next.
struct Request {
  core::ExportedFile file;
  core::FileSaver::Done done;
  LogicGate* gate = nullptr;
  GtkFileChooserNative* dialog = nullptr;
  GFile* target = nullptr;

  ~Request() {
    if (dialog != nullptr) g_object_unref(dialog);
    if (target != nullptr) g_object_unref(target);
  }

  // Moves `done` into the gate's task, which may run after the Request is gone; `done` is called
  // only if it is set.
  void finish(core::SaveOutcome outcome) {
    gate->run([done = std::move(done), outcome = std::move(outcome)] {
      if (done) done(outcome);
    });
  }
};

std::string baseName(GFile* file) {
  gchar* name = g_file_get_basename(file);
  std::string text = name != nullptr ? name : "";
  g_free(name);
  return text;
}

void written(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  GError* error = nullptr;
  const bool ok = g_file_replace_contents_finish(G_FILE(source), result, nullptr, &error) != FALSE;
  core::SaveOutcome outcome{
      ok ? core::SaveOutcome::Kind::Saved : core::SaveOutcome::Kind::Failed, baseName(request->target), {}};
  if (!ok) {
    outcome.error = writeErrorOf(error);
    g_error_free(error);
  }
  request->finish(std::move(outcome));
}

void chosen(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  // Hidden, not unreffed: the Request's destructor drops the dialog later.
  gtk_native_dialog_hide(dialog);
  if (response != GTK_RESPONSE_ACCEPT) {
    request->finish({core::SaveOutcome::Kind::Cancelled, request->file.name, {}});
    return;
  }
  // The returned GFile is a new reference, dropped in the Request's destructor.
  request->target = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
  if (request->target == nullptr) {
    request->finish({core::SaveOutcome::Kind::Failed, request->file.name, {}});
    return;
  }
  // The bytes stay with the request, which lives until the write has finished.
  const std::string& bytes = request->file.bytes;
  GFile* target = request->target;
  // No etag is checked and no backup is made; release hands the Request, and with it the bytes, to
  // `written`.
  g_file_replace_contents_async(target, bytes.data(), bytes.size(), nullptr, FALSE, G_FILE_CREATE_NONE,
                                nullptr, &written, request.release());
}

}  // namespace

// Maps a GIO error to the core's write failure. A full disk is NoSpace; denied or read-only is
// NotWritable; anything else, including an error from another domain, is Other. A null error gives
// an empty WriteError.
core::WriteError writeErrorOf(const GError* error) {
  if (error == nullptr) return {};
  const std::string detail = error->message != nullptr ? error->message : "";
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_NO_SPACE:
        return {core::WriteFailure::NoSpace, detail};
      case G_IO_ERROR_PERMISSION_DENIED:
      case G_IO_ERROR_READ_ONLY:
        return {core::WriteFailure::NotWritable, detail};
      default:
        break;
    }
  }
  return {core::WriteFailure::Other, detail};
}

void GtkFileSaver::save(core::ExportedFile file, Done done) {
  auto request = std::make_unique<Request>();
  request->file = std::move(file);
  request->done = std::move(done);
  request->gate = gate_;
  request->dialog =
      gtk_file_chooser_native_new("Salva file", parent_, GTK_FILE_CHOOSER_ACTION_SAVE, "Salva", "Annulla");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(request->dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    gtk_file_chooser_set_current_folder(chooser, folder);
  }
  gtk_file_chooser_set_current_name(chooser, request->file.name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(request->dialog), TRUE);
  GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(request->dialog);
  g_signal_connect(dialog, "response", G_CALLBACK(&chosen), request.release());
  gtk_native_dialog_show(dialog);
}

}  // namespace quorvel::host
