#pragma once
// Files the page saves (a PGN, a picture) are downloads of the web view; the user picks where each goes
// with the desktop's save dialog, the page's file name suggested.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quorvel::host {

// Asks for the destination of every download the context starts, with `parent` as the dialog's window.
// The window must outlive the context's downloads.
void askWhereDownloadsGo(WebKitWebContext* context, GtkWindow* parent);

}  // namespace quorvel::host
