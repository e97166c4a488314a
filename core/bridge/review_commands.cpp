// Commands of the full game review. Its depth is the `fullDepth` setting, set through `setSetting`.

#include "core/bridge/command_reply.h"

namespace quorvel::core {

void addReviewCommands(HandlerMap& handlers, AppCore& core) {
  // Also the game-over card's "Analizza partita". Refusals (no engine, no moves) arrive as toasts.
  handlers["runFullAnalysis"] = [&core](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    if (GameReview* review = core.review()) review->runFullAnalysis();
    reply(StoredJson());
  };
  handlers["cancelFullAnalysis"] = [&core](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    if (GameReview* review = core.review()) review->cancelFullAnalysis();
    reply(StoredJson());
  };
}

}  // namespace quorvel::core
