#pragma once
// One game of the file after `quorvel review`: reviewed (evaluations and categories on its main line, the
// summary per side), or the reason it was not.

#include <cstddef>
#include <optional>
#include <string>

#include "analysis/game_summary.h"
#include "chess/types.h"
#include "game/pgn_reader.h"

namespace quorvel::cli {

using ReviewSummary = analysis::GameSummary;

struct ReviewedGame {
  std::size_t number = 0;  // 1-based place in the file
  // For a game that could not be read, its headers and an empty tree.
  std::optional<game::ReadGame> game;
  std::optional<ReviewSummary> summary;
  std::optional<std::string> error;  // the user's message when the game was not reviewed
  // Not reviewed because no engine could be started (the message is then said once for all).
  bool abandoned = false;
};

// What stands for a game that was not read: its headers (which say which game it was), no moves.
inline game::ReadGame headersOnly(game::Headers headers) {
  std::optional<std::string> result = headers.get("Result");
  return game::ReadGame{std::move(headers), game::MoveTree(chess::kStartFen), std::move(result)};
}

}  // namespace quorvel::cli
