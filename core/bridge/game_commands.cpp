// Commands that play and navigate the game in progress, edit its tree and start other games.

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "core/bridge/command_reply.h"
#include "core/settings/settings_table.h"

namespace quorvel::core {
namespace {

// A command without arguments that answers null once the action ran.
CommandTable::Handler plain(std::function<void()> action) {
  return [action = std::move(action)](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    action();
    reply(StoredJson());
  };
}

constexpr std::string_view kRootRefused = "the start of the game cannot be changed";

}  // namespace

bool refused(AppController& controller, UserAction action, const Reply& reply, bool shown) {
  const std::optional<Refusal> refusal = controller.refusal(action);
  if (!refusal) return false;
  if (shown) controller.toast(std::string(refusalText(*refusal)));
  reply(CommandError{std::string(refusalText(*refusal))});
  return true;
}

namespace {

// A command without arguments for one of the user's guarded actions.
CommandTable::Handler guarded(AppController& controller, UserAction action, std::function<void()> run) {
  return [&controller, action, run = std::move(run)](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply) || refused(controller, action, reply, true)) return;
    run();
    reply(StoredJson());
  };
}

// A command taking the id of a node of the current game as `node`, with that game's id as `gameId`. An
// edit of the tree refuses the root, where it would do nothing.
CommandTable::Handler onNode(AppController& controller, std::function<void(const game::GameNode&)> action,
                             bool editsTree) {
  return [&controller, action = std::move(action), editsTree](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"gameId", "node"}, reply)) return;
    const game::GameNode* node = nodeArg(controller.game(), args, "node", reply);
    if (node == nullptr) return;
    if (editsTree && refused(controller, UserAction::EditTree, reply, true)) return;
    if (editsTree && node->isRoot()) {
      reply(CommandError{std::string(kRootRefused)});
      return;
    }
    action(*node);
    reply(StoredJson());
  };
}

}  // namespace

const game::GameNode* nodeArg(const game::GameState& state, const StoredJson& args, std::string_view name,
                              const Reply& reply) {
  std::string gameId;
  if (!take(textArg(args, "gameId"), gameId, reply)) return nullptr;
  if (gameId != state.gameId()) {
    reply(CommandError{"gameId " + gameId + " is not the current game"});
    return nullptr;
  }
  std::int64_t id = 0;
  if (!take(intArg(args, name, 0, INT_MAX), id, reply)) return nullptr;
  const game::GameNode* node = state.tree().get(static_cast<int>(id));
  if (node == nullptr) reply(CommandError{"no node with id " + std::to_string(id)});
  return node;
}

void addGameCommands(HandlerMap& handlers, AppController& controller) {
  AppController& c = controller;
  handlers["userMove"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"from", "to", "promotion"}, reply)) return;
    std::string from, to;
    std::optional<char> promotion;
    if (!take(squareArg(args, "from"), from, reply) || !take(squareArg(args, "to"), to, reply) ||
        !take(promotionArg(args, "promotion"), promotion, reply)) {
      return;
    }
    // The board offers no moves then; a late premove is answered, not shown.
    if (refused(c, UserAction::PlayMove, reply, false)) return;
    reply(StoredJson(c.userMove(from, to, promotion)));
  };
  handlers["undoMove"] = guarded(c, UserAction::TakeBack, [&c] { c.undoMove(); });
  handlers["resign"] = guarded(c, UserAction::Resign, [&c] { c.askResign(); });
  handlers["flip"] = plain([&c] { c.flip(); });
  handlers["setMode"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"mode"}, reply)) return;
    std::string text;
    if (!take(textArg(args, "mode"), text, reply)) return;
    const std::optional<Mode> mode = modeFromText(text);
    if (!mode) {
      reply(CommandError{"mode must be " + choiceList(*findSetting("mode"))});
      return;
    }
    c.setMode(*mode);
    reply(StoredJson());
  };

  // A new game from the settings; a position typed or set up by the user goes through `loadFen`, which
  // checks it first.
  handlers["startNewGame"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    c.startNewGame(std::nullopt, false, [reply](bool started) { reply(StoredJson(started)); });
  };
  handlers["loadFen"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"fen"}, reply)) return;
    std::string fen;
    if (!take(textArg(args, "fen"), fen, reply)) return;
    c.loadFen(fen, [reply](std::optional<std::string> error) {
      reply(error ? StoredJson(std::move(*error)) : StoredJson());
    });
  };

  handlers["back"] = plain([&c] { c.back(); });
  handlers["forward"] = plain([&c] { c.forward(); });
  handlers["toStart"] = plain([&c] { c.toStart(); });
  handlers["toEnd"] = plain([&c] { c.toEnd(); });
  handlers["goTo"] = onNode(
      c, [&c](const game::GameNode& node) { c.goTo(node); }, false);
  handlers["deleteNode"] = onNode(
      c, [&c](const game::GameNode& node) { c.askDeleteNode(node); }, true);
  handlers["promoteVariation"] = onNode(
      c, [&c](const game::GameNode& node) { c.promoteVariation(node); }, true);
  handlers["setComment"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"gameId", "node", "text"}, reply)) return;
    std::string text;
    if (!take(textArg(args, "text"), text, reply)) return;
    const game::GameNode* node = nodeArg(c.game(), args, "node", reply);
    if (node == nullptr) return;
    if (node->isRoot()) {
      reply(CommandError{std::string(kRootRefused)});
      return;
    }
    c.setComment(*node, text);
    reply(StoredJson());
  };
}

}  // namespace quorvel::core
