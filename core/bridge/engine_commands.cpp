// Commands of the engine and its analysis lines. The engine's settings (hash, threads, lines, strength)
// go through `setSetting` like every other setting.

#include "core/bridge/command_reply.h"

namespace quorvel::core {
namespace {

constexpr std::size_t kMaxLineMoves = 14;

}  // namespace

void addEngineCommands(HandlerMap& handlers, AppCore& core) {
  AppController& c = core.controller();
  handlers["startEngine"] = [&core](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    if (EngineJobs* jobs = core.engineJobs()) jobs->startEngine();
    reply(StoredJson());
  };
  // The settings' "Motore": "builtin" goes back to the built-in engine; "other" opens the window's file
  // chooser, and is refused where no chooser may be shown (serve mode, an engine fixed for the run).
  handlers["chooseEngine"] = [&core](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"kind"}, reply)) return;
    std::string kind;
    if (!take(textArg(args, "kind"), kind, reply)) return;
    EngineJobs* jobs = core.engineJobs();
    if (jobs == nullptr || (kind != "builtin" && kind != "other")) {
      reply(CommandError{"kind must be builtin or other"});
      return;
    }
    if (kind == "builtin") {
      if (!jobs->mayChooseEngine()) {
        reply(CommandError{"the engine is fixed for this run"});
        return;
      }
      if (jobs->chosenPath()) jobs->chooseBuiltIn();
      reply(StoredJson(true));
      return;
    }
    if (!jobs->chooseOther()) {
      reply(CommandError{"no executable may be chosen here"});
      return;
    }
    reply(StoredJson(true));
  };
  // Plays a variation of the analysis lines from the position the page showed it for, up to and including
  // the clicked move. A click meant for a position that is no longer shown plays nothing.
  handlers["playLine"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"fen", "moves"}, reply)) return;
    std::string fen;
    if (!take(textArg(args, "fen"), fen, reply)) return;
    const auto moves = args.find("moves");
    if (moves == args.end() || !moves->is_array() || moves->empty() || moves->size() > kMaxLineMoves) {
      reply(CommandError{"moves must be a list of 1 to 14 moves"});
      return;
    }
    std::vector<std::string> ucis;
    for (const StoredJson& move : *moves) {
      if (!move.is_string() || move.get_ref<const std::string&>().size() > 5) {
        reply(CommandError{"each move must be a coordinate move"});
        return;
      }
      ucis.push_back(move.get<std::string>());
    }
    if (fen != c.game().fen()) {
      reply(StoredJson(false));
      return;
    }
    if (refused(c, UserAction::PlayMove, reply, true)) return;
    reply(StoredJson(c.playLine(ucis) != nullptr));
  };
}

}  // namespace quorvel::core
