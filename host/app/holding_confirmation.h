#pragma once
// The controller's confirmation port in the real program: while a question is open the gate is held, so
// no other event reaches the controller until the user has answered.

#include <functional>
#include <string>
#include <utility>

#include "core/ports/confirmation.h"
#include "host/app/logic_gate.h"

namespace quorvel::host {

class HoldingConfirmation final : public core::Confirmation {
 public:
  // Both must outlive this object.
  HoldingConfirmation(core::Confirmation& asker, LogicGate& gate) : asker_(&asker), gate_(&gate) {}

  void ask(std::string text, std::function<void(bool)> onAnswer,
           core::QuestionFocus focus = core::QuestionFocus::Ok) override {
    gate_->hold();
    asker_->ask(
        std::move(text),
        [gate = gate_, onAnswer = std::move(onAnswer)](bool agreed) {
          // The answer runs first: what waited behind the question sees its outcome. Released whatever
          // the answer's handler does, or every later event would wait for good.
          struct Release {
            LogicGate* gate;
            ~Release() { gate->release(); }
          } release{gate};
          onAnswer(agreed);
        },
        focus);
  }

 private:
  core::Confirmation* asker_;
  LogicGate* gate_;
};

}  // namespace quorvel::host
