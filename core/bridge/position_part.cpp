/*
 * Builds the position part as JSON from the controller, its game state and the settings. It covers
 * the board, who may move and where, navigation links, check, the status line and a game-over
 * record. statusText supplies the status line here and can also be used on its own.
 */
#include "core/bridge/position_part.h"

#include <string>
#include <string_view>

#include "core/settings/settings_table.h"

namespace quorvel::core {
namespace {

StoredJson destsJson(const chess::DestMap& dests) {
  StoredJson json = StoredJson::object();
  for (const auto& [from, targets] : dests) json[from] = targets;
  return json;
}

StoredJson optionalChar(const std::optional<char>& value) {
  return value ? StoredJson(std::string(1, *value)) : StoredJson();
}

StoredJson gameOverJson(const game::GameState& state, const game::GameStatus& status) {
  if (!status.over) return nullptr;
  return StoredJson{
      {"key", state.gameId() + "|" + std::to_string(state.current().id()) + "|" + status.result},
      {"result", status.result},
      {"reason", status.reason ? StoredJson(*status.reason) : StoredJson()},
      {"winner", optionalChar(status.winner)},
      {"message", status.message}};
}

}  // namespace

std::string statusText(const game::GameStatus& status, char turn) {
  if (status.over) return status.message;
  // Any turn other than 'w' is read as Black's turn.
  std::string text = turn == 'w' ? "Tocca al Bianco" : "Tocca al Nero";
  if (status.check) text += " — scacco!";
  return text;
}

StoredJson positionPart(const AppController& controller, const Settings& settings) {
  const game::GameState& state = controller.game();
  const game::GameNode& current = state.current();
  const game::GameStatus status = state.status();
  const bool userMayMove = controller.canUserMove();
  const char turn = state.turn();

  // When the user may not move, the targets are empty, so both dests and promotions come out as
  // empty objects.
  const chess::LegalTargets targets = userMayMove ? state.targets() : chess::LegalTargets{};
  std::string movable = "both";
  // Only Play mode limits movement to the human's colour: 'b' gives "black" and any other colour
  // gives "white". Every other mode allows "both".
  if (settings.mode == Mode::Play) movable = controller.humanColor() == 'b' ? "black" : "white";
  StoredJson lastMove = current.isRoot() ? StoredJson() : StoredJson::array({current.from(), current.to()});
  std::optional<std::string> checkSquare;
  // A check square is named only when the status reports check and a king square for the side to
  // move is found.
  if (const auto king = state.chess().kingSquare(state.chess().sideToMove()); status.check && king) {
    checkSquare = chess::squareName(*king);
  }

  return StoredJson{{"gameId", state.gameId()},
                    {"fen", state.fen()},
                    {"orientation", orientationName(controller.orientation())},
                    {"turn", std::string(1, turn)},
                    {"mode", settingText(settings.mode)},
                    {"humanColor", std::string(1, controller.humanColor())},
                    {"canUserMove", userMayMove},
                    {"movable", movable},
                    {"dests", destsJson(targets.dests)},
                    {"promotions", destsJson(targets.promotions)},
                    {"current", current.id()},
                    {"parent", current.isRoot() ? StoredJson() : StoredJson(current.parent()->id())},
                    {"hasNext", !current.children().empty()},
                    {"atMainlineEnd", state.atMainlineEnd()},
                    {"lastMove", std::move(lastMove)},
                    {"check", status.check},
                    {"checkSquare", checkSquare ? StoredJson(*checkSquare) : StoredJson()},
                    {"statusText", statusText(status, turn)},
                    {"gameOver", gameOverJson(state, status)}};
}

}  // namespace quorvel::core
