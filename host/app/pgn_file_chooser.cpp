#include "host/app/pgn_file_chooser.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

namespace quorvel::host {
namespace {

struct Pending {
  PickedFile done;
  LogicGate* gate;
};

void chosen(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = name;
      g_free(name);
    }
  }
  g_object_unref(dialog);
  struct Release {
    LogicGate* gate;
    ~Release() { gate->release(); }
  } release{pending->gate};
  try {
    pending->done(std::move(path));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quorvel-gui: opening the PGN database failed: %s\n", error.what());
  }
}

}  // namespace

std::function<void(PickedFile)> pgnFileChooser(GtkWindow* parent, LogicGate& gate) {
  return [parent, gate = &gate](PickedFile done) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        "Apri database PGN", parent, GTK_FILE_CHOOSER_ACTION_OPEN, "Apri", "Annulla");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    GtkFileFilter* pgn = gtk_file_filter_new();
    gtk_file_filter_set_name(pgn, "Partite PGN");
    gtk_file_filter_add_pattern(pgn, "*.pgn");
    gtk_file_filter_add_pattern(pgn, "*.PGN");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), pgn);
    gate->hold();
    auto pending = std::make_unique<Pending>(Pending{std::move(done), gate});
    g_signal_connect(dialog, "response", G_CALLBACK(&chosen), pending.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  };
}

}  // namespace quorvel::host
