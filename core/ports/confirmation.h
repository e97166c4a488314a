#pragma once
// Port: a yes/no question to the user (a native modal dialog in the window, the page in serve mode).

#include <functional>
#include <string>

namespace quorvel::core {

// The button a question starts on: "Annulla" when OK throws work away (moves, a game).
enum class QuestionFocus { Ok, Cancel };

class Confirmation {
 public:
  virtual ~Confirmation() = default;
  // `onAnswer` receives true for OK and false for cancel (or a dismissed dialog), exactly once, on the
  // logic thread, never before `ask` returns.
  virtual void ask(std::string text, std::function<void(bool)> onAnswer,
                   QuestionFocus focus = QuestionFocus::Ok) = 0;
};

}  // namespace quorvel::core
