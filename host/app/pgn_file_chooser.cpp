/*
 * Returns a reusable opener: each call builds a fresh filter and starts a chooser over the
 * captured parent and gate.
 */
#include "host/app/pgn_file_chooser.h"

#include <utility>

#include "host/app/file_chooser.h"

namespace quorvel::host {

std::function<void(PickedFile)> pgnFileChooser(GtkWindow* parent, LogicGate& gate) {
  return [parent, gate = &gate](PickedFile done) {
    GtkFileFilter* pgn = gtk_file_filter_new();
    gtk_file_filter_set_name(pgn, "Partite PGN");
    // Both cases are listed because GTK's pattern match is case-sensitive.
    gtk_file_filter_add_pattern(pgn, "*.pgn");
    gtk_file_filter_add_pattern(pgn, "*.PGN");
    chooseFile(parent, *gate, {"Apri database PGN", "Apri", "opening the PGN database"}, pgn,
               std::move(done));
  };
}

}  // namespace quorvel::host
