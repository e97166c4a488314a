#include "core/bridge/page_questions.h"

#include <utility>

#include "core/bridge/protocol_message.h"

namespace quorvel::core {

void PageQuestions::ask(std::string text, std::function<void(bool)> onAnswer) {
  const std::int64_t id = nextId_++;
  open_.emplace(id, std::move(onAnswer));
  send_(formatConfirm(key_, id, text));
}

bool PageQuestions::answer(std::int64_t id, bool value) {
  auto found = open_.find(id);
  if (found == open_.end()) return false;
  std::function<void(bool)> onAnswer = std::move(found->second);
  open_.erase(found);
  if (onAnswer) onAnswer(value);
  return true;
}

}  // namespace quorvel::core
