#pragma once
// The confirmation port when the page itself asks the user (serve mode): each question goes out as a
// `confirm` message and is settled by the page's `answer` with the same id.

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

  PageQuestions(std::string key, Send send) : key_(std::move(key)), send_(std::move(send)) {}

  void ask(std::string text, std::function<void(bool)> onAnswer) override;
  // Runs the question's callback; false for an id that is not open (unknown or already answered).
  bool answer(std::int64_t id, bool value);
  std::size_t openCount() const { return open_.size(); }

 private:
  std::string key_;
  Send send_;
  std::int64_t nextId_ = 1;
  std::map<std::int64_t, std::function<void(bool)>> open_;
};

}  // namespace quorvel::core
