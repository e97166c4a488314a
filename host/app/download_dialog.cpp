/*
 * Hooks every download the web context starts so that, when WebKit asks where to put it, a modal
 * native save dialog opens over the parent window. The dialog starts in the user's download folder
 * with the suggested name filled in. A small heap Request ties the download, held by an extra
 * reference, to the dialog. Its response callback either sets the chosen URI as the destination or
 * cancels the download, then drops both references and frees the Request.
 */
#include "host/app/download_dialog.h"

namespace quorvel::host {
namespace {

struct Request {
  WebKitDownload* download;
  GtkFileChooserNative* dialog;
};

// Runs once per dialog; afterwards the Request and both references are gone, so nothing may touch
// them again.
void chosen(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<Request*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar* uri = gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog));
    webkit_download_set_destination(request->download, uri);
    g_free(uri);
  } else {
    webkit_download_cancel(request->download);
  }
  g_object_unref(request->download);
  g_object_unref(request->dialog);
  g_free(request);
}

gboolean decideDestination(WebKitDownload* download, gchar* suggestedName, gpointer parent) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      "Salva file", GTK_WINDOW(parent), GTK_FILE_CHOOSER_ACTION_SAVE, "Salva", "Annulla");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    gtk_file_chooser_set_current_folder(chooser, folder);
  }
  // A download with no suggested name still gets "partita" as its default name.
  gtk_file_chooser_set_current_name(chooser, suggestedName != nullptr ? suggestedName : "partita");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // Plain C ownership: both references are dropped when the dialog answers.
  auto* request = g_new0(Request, 1);
  request->download = WEBKIT_DOWNLOAD(g_object_ref(download));
  request->dialog = dialog;
  g_signal_connect(dialog, "response", G_CALLBACK(&chosen), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  // The download waits until the destination is set or it is cancelled.
  return TRUE;
}

void downloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer parent) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(&decideDestination), parent);
}

}  // namespace

void askWhereDownloadsGo(WebKitWebContext* context, GtkWindow* parent) {
  g_signal_connect(context, "download-started", G_CALLBACK(&downloadStarted), parent);
}

}  // namespace quorvel::host
