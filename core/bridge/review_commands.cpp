// Commands of the full game review. Its depth is the `fullDepth` setting, set through `setSetting`.

#include "core/bridge/command_reply.h"

namespace quorvel::core {

void addReviewCommands(HandlerMap& handlers, AppController& controller) {
  AppController& c = controller;
  // Also the game-over card's "Analizza partita". Refusals (no engine, no moves) arrive as toasts.
  handlers["runFullAnalysis"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    if (GameReview* review = c.review()) review->runFullAnalysis();
    reply(StoredJson());
  };
  handlers["cancelFullAnalysis"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    if (GameReview* review = c.review()) review->cancelFullAnalysis();
    reply(StoredJson());
  };
}

}  // namespace quorvel::core
