#pragma once
// Confirmation questions answered by a responder, by queued answers (posted to the scheduler, since a
// real answer never arrives inside `ask`), or held until the test calls `answerOldest`.

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/ports/confirmation.h"
#include "game/scheduler.h"

namespace quorvel::testing {

class FakeConfirmation final : public core::Confirmation {
 public:
  explicit FakeConfirmation(game::Scheduler& scheduler) : scheduler_(scheduler) {}

  void ask(std::string text, std::function<void(bool)> onAnswer,
           core::QuestionFocus focus = core::QuestionFocus::Ok) override {
    questions_.push_back(text);
    focuses_.push_back(focus);
    if (responder_) {
      scheduler_.post([onAnswer = std::move(onAnswer), answer = responder_(text)] { onAnswer(answer); });
    } else if (!queued_.empty()) {
      const bool answer = queued_.front();
      queued_.pop_front();
      scheduler_.post([onAnswer = std::move(onAnswer), answer] { onAnswer(answer); });
    } else {
      waiting_.push_back(std::move(onAnswer));
    }
  }

  void setResponder(std::function<bool(const std::string& text)> responder) {
    responder_ = std::move(responder);
  }
  void queueAnswers(std::initializer_list<bool> answers) { queued_.insert(queued_.end(), answers); }
  // Answers the oldest held question now; false when none is held.
  bool answerOldest(bool answer) {
    if (waiting_.empty()) return false;
    auto onAnswer = std::move(waiting_.front());
    waiting_.pop_front();
    onAnswer(answer);
    return true;
  }

  const std::vector<std::string>& questions() const { return questions_; }
  const std::vector<core::QuestionFocus>& focuses() const { return focuses_; }
  std::size_t waitingCount() const { return waiting_.size(); }

 private:
  game::Scheduler& scheduler_;
  std::function<bool(const std::string&)> responder_;
  std::deque<bool> queued_;
  std::deque<std::function<void(bool)>> waiting_;
  std::vector<std::string> questions_;
  std::vector<core::QuestionFocus> focuses_;
};

}  // namespace quorvel::testing
