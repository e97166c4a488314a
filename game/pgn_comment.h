#pragma once
// What a PGN comment carries besides its text: the clock command [%clk H:MM:SS(.t)], written from and
// read into a node's clock time in milliseconds; the evaluation command [%eval 0.35] / [%eval #-3]
// (White's point of view), written from and read into a node's evaluation; and the cleaning of the
// text itself.

#include <optional>
#include <string>
#include <string_view>

#include "chess/score.h"
#include "game/game_node.h"

namespace quorvel::game {

// H:MM:SS with the tenths digit only when it is not 0; hours are not padded. Negative times count as 0.
std::string formatClock(long long milliseconds);

// The time of the first [%clk H:M:S] command of a comment, rounded to whole milliseconds. A command
// with an absurd time (beyond any clock) is ignored.
std::optional<long long> findClock(std::string_view comment);

// "[%eval 0.35]", "[%eval -1.20]", "[%eval #3]", "[%eval #-3]"; none for a delivered mate (mate 0),
// which the move's "#" and the result already say.
std::optional<std::string> formatEval(const chess::Score& score);

// The evaluation of the first well-formed [%eval] command of a comment: pawns with up to two decimals
// (more are rounded to the centipawn) or #n, optionally followed by ",depth". Without a depth the
// evaluation has depth 0; it names no best move.
std::optional<Evaluation> findEvaluation(std::string_view comment);

// The comment's text without its [%...] commands, each run of white space one blank, trimmed.
std::string commentText(std::string_view comment);

// Each run of white space one blank, trimmed.
std::string collapseWhiteSpace(std::string_view text);

constexpr bool isPgnWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace quorvel::game
