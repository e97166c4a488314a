/*
 * Implements the page-side confirmation port. ask files each question under the next increasing id
 * and sends it as a confirm message. answer removes the question, runs its callback and then every
 * settle listener. resendOpen repeats the questions still waiting, and listeners are added and
 * removed by id.
 */
#include "core/bridge/page_questions.h"

#include <utility>
#include <vector>

#include "core/bridge/protocol_message.h"

namespace quorvel::core {

void PageQuestions::ask(std::string text, std::function<void(bool)> onAnswer, QuestionFocus focus) {
  const std::int64_t id = nextId_++;
  const Question& question =
      open_.emplace(id, Question{std::move(text), focus, std::move(onAnswer)}).first->second;
  send_(formatConfirm(key_, id, question.text, question.focus));
}

bool PageQuestions::answer(std::int64_t id, bool value) {
  auto found = open_.find(id);
  if (found == open_.end()) return false;
  // The callback is moved out and its entry erased before it runs. A second answer with the same
  // id, even from inside the callback, therefore finds nothing and returns false.
  std::function<void(bool)> onAnswer = std::move(found->second.onAnswer);
  open_.erase(found);
  try {
    if (onAnswer) onAnswer(value);
  } catch (...) {
    notifySettled();
    throw;
  }
  notifySettled();
  return true;
}

void PageQuestions::notifySettled() {
  // A listener may remove itself (or others) while running.
  std::vector<ListenerId> ids;
  // The ids are copied first and each listener is looked up again, so one that was removed during
  // the loop is skipped. Calling a copy keeps a listener alive even if it erases itself while
  // running.
  for (const auto& [listenerId, listener] : listeners_) ids.push_back(listenerId);
  for (ListenerId listenerId : ids) {
    auto listener = listeners_.find(listenerId);
    if (listener != listeners_.end()) {
      std::function<void()> copy = listener->second;
      copy();
    }
  }
}

void PageQuestions::resendOpen() {
  // The map is ordered by id, and ids only grow, so questions go out oldest first.
  for (const auto& [id, question] : open_) send_(formatConfirm(key_, id, question.text, question.focus));
}

PageQuestions::ListenerId PageQuestions::onSettled(std::function<void()> listener) {
  const ListenerId id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

}  // namespace quorvel::core
