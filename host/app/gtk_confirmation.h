#pragma once
// The window's yes/no questions: a modal GTK dialog over the main window with Italian buttons.

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "core/ports/confirmation.h"

namespace quorvel::host {

class GtkConfirmation final : public core::Confirmation {
 public:
  // The parent window must outlive every question.
  explicit GtkConfirmation(GtkWindow* parent) : parent_(parent) {}
  void ask(std::string text, std::function<void(bool)> onAnswer,
           core::QuestionFocus focus = core::QuestionFocus::Ok) override;
  bool open() const { return open_ > 0; }

 private:
  GtkWindow* parent_;
  int open_ = 0;
};

}  // namespace quorvel::host
