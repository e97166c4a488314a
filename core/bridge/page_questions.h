#pragma once
// The confirmation port when the page itself asks the user (serve mode): each question goes out as a
// `confirm` message and is settled by the page's `answer` with the same id. A page that reconnects is
// asked the open questions again, and sessions hear whenever a question is settled.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/ports/confirmation.h"

namespace quorvel::core {

class PageQuestions final : public Confirmation {
 public:
  using Send = std::function<void(std::string message)>;
  using ListenerId = std::uint64_t;

  PageQuestions(std::string key, Send send) : key_(std::move(key)), send_(std::move(send)) {}

  void ask(std::string text, std::function<void(bool)> onAnswer,
           QuestionFocus focus = QuestionFocus::Ok) override;
  // Runs the question's callback, then the settle listeners; false for an id that is not open (unknown or
  // already answered).
  bool answer(std::int64_t id, bool value);
  std::size_t openCount() const { return open_.size(); }
  // Sends every open question again, oldest first, with its id.
  void resendOpen();

  // Called after any question was settled.
  ListenerId onSettled(std::function<void()> listener);
  void removeListener(ListenerId id) { listeners_.erase(id); }

 private:
  struct Question {
    std::string text;
    QuestionFocus focus;
    std::function<void(bool)> onAnswer;
  };

  void notifySettled();

  std::string key_;
  Send send_;
  std::int64_t nextId_ = 1;
  std::map<std::int64_t, Question> open_;
  ListenerId nextListener_ = 1;
  std::map<ListenerId, std::function<void()>> listeners_;
};

}  // namespace quorvel::core
