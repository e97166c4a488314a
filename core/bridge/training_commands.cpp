// Commands of the training on the game's mistakes. Each answers once the operation is done; the run's
// changes reach the page through the `training` event.

#include <cstdint>

#include "core/bridge/command_reply.h"

namespace quorvel::core {
namespace {

// Runs `action` on the core's training, when it has one.
CommandTable::Handler onTraining(AppCore& core, std::function<void(Training&)> action) {
  // The handler takes no arguments, runs the action only when the core has a training, and replies
  // null either way, so a missing training is no error to the page.
  return [&core, action = std::move(action)](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    if (Training* training = core.training()) action(*training);
    reply(StoredJson());
  };
}

}  // namespace

void addTrainingCommands(HandlerMap& handlers, AppCore& core) {
  // The six argument-free commands all go through onTraining.
  handlers["startTraining"] = onTraining(core, [](Training& t) { t.startTraining(); });
  handlers["startTrainingAll"] = onTraining(core, [](Training& t) { t.startTrainingAll(); });
  handlers["stopTraining"] = onTraining(core, [](Training& t) { t.stopTraining(); });
  handlers["trainingHint"] = onTraining(core, [](Training& t) { t.trainingHint(); });
  handlers["trainingReveal"] = onTraining(core, [](Training& t) { t.trainingReveal(); });
  handlers["trainingNext"] = onTraining(core, [](Training& t) { t.trainingNext(); });
  handlers["trainingGoto"] = [&core](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"index"}, reply)) return;
    std::int64_t index = 0;
    // index must be an integer from 0 to INT32_MAX, so the cast to size_t keeps its value.
    if (!take(intArg(args, "index", 0, INT32_MAX), index, reply)) return;
    if (Training* training = core.training()) training->trainingGoto(static_cast<std::size_t>(index));
    reply(StoredJson());
  };
  handlers["trainingMove"] = [&core](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"from", "to", "promotion"}, reply)) return;
    std::string from, to;
    std::optional<char> promotion;
    // Arguments are read in order and the first failing one replies the error and stops the
    // command.
    if (!take(squareArg(args, "from"), from, reply) || !take(squareArg(args, "to"), to, reply) ||
        !take(promotionArg(args, "promotion"), promotion, reply)) {
      return;
    }
    Training* training = core.training();
    // Replies trainingMove's boolean result, or false when there is no training.
    reply(StoredJson(training != nullptr && training->trainingMove(from, to, promotion)));
  };
}

}  // namespace quorvel::core
