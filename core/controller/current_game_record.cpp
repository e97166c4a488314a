/*
 * Turns the game in progress into a JSON object and reads it back: the game under "game", the
 * orientation name, a one-letter side and an optional clock form. Restoring needs an object whose
 * "game" rebuilds with the given context; otherwise it returns nothing. Missing or unexpected
 * orientation and side fall back to white and 'w'.
 */
#include "core/controller/current_game_record.h"

#include <utility>

namespace quorvel::core {

std::string_view orientationName(Orientation orientation) {
  return orientation == Orientation::Black ? "black" : "white";
}

std::optional<RestoredGame> restoreCurrentGame(const std::optional<StoredJson>& record,
                                               game::GameContext context) {
  if (!record || !record->is_object()) return std::nullopt;
  const auto game = record->find("game");
  if (game == record->end()) return std::nullopt;
  auto state = game::GameState::fromJSON(*game, std::move(context));
  if (!state) return std::nullopt;

  RestoredGame restored{std::move(*state)};
  const auto orientation = record->find("orientation");
  // Only the exact string "black" flips the board; anything else stays white.
  if (orientation != record->end() && *orientation == "black") restored.orientation = Orientation::Black;
  const auto humanColor = record->find("humanColor");
  if (humanColor != record->end() && *humanColor == "b") restored.humanColor = 'b';
  // The clock form is copied as stored, without checks.
  if (const auto clock = record->find("clock"); clock != record->end()) restored.clock = *clock;
  return restored;
}

StoredJson currentGameRecord(const game::GameState& game, Orientation orientation, char humanColor,
                             const std::optional<StoredJson>& clock) {
  StoredJson record = StoredJson::object();
  record["game"] = game.toJSON();
  record["orientation"] = orientationName(orientation);
  // The side is written as a one-character string, the form that restoring compares with "b".
  record["humanColor"] = std::string(1, humanColor);
  if (clock) record["clock"] = *clock;
  return record;
}

}  // namespace quorvel::core
