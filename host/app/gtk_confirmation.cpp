#include "host/app/gtk_confirmation.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

namespace quorvel::host {
namespace {

struct Pending {
  std::function<void(bool)> onAnswer;
  int* openCount = nullptr;
};

void settle(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  --*pending->openCount;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Closing the dialog by its frame or Escape counts as "Annulla". Nothing may unwind through GTK.
  try {
    pending->onAnswer(response == GTK_RESPONSE_OK);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quorvel-gui: answering a question failed: %s\n", error.what());
  }
}

}  // namespace

void GtkConfirmation::ask(std::string text, std::function<void(bool)> onAnswer, core::QuestionFocus focus) {
  GtkWidget* dialog = gtk_message_dialog_new(
      parent_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Quorvel GUI");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Annulla", GTK_RESPONSE_CANCEL, "OK", GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(
      GTK_DIALOG(dialog), focus == core::QuestionFocus::Cancel ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);
  ++open_;
  auto pending = std::make_unique<Pending>(Pending{std::move(onAnswer), &open_});
  g_signal_connect(dialog, "response", G_CALLBACK(&settle), pending.release());
  // Shown from the main loop, never inside `ask`, so the answer cannot come before `ask` returns.
  gtk_widget_show(dialog);
}

}  // namespace quorvel::host
