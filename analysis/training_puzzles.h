#pragma once
// Puzzles made from a reviewed game: every main-line move judged `mistake`, `miss` or `blunder` whose
// position before it holds the engine's best move becomes a position to solve from the mover's side.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chess/chess960.h"
#include "chess/position.h"
#include "chess/score.h"
#include "engine/search_position.h"
#include "game/move_tree.h"

namespace quorvel::analysis {

inline constexpr int kMinVerifyDepth = 8;
inline constexpr int kMaxVerifyDepth = 22;
// An answer may lose this much against the best line and still count as found.
inline constexpr int kAcceptedLossCp = 50;

struct Puzzle {
  std::string key;  // "{ply of the position}|{its FEN}": names the puzzle in stored results
  int nodeId = 0;   // the move that was played there
  std::string fen;  // the position to solve
  // The game's root and the moves from it to `fen`: the engine judges an answer knowing the repetitions.
  std::string startFen;
  std::vector<std::string> moves;
  char mover = 'w';
  std::string playedLabel;  // "12. Nf3" or "12... Nf6"
  std::string playedUci;
  std::string category;  // mistake, miss or blunder
  double playedLoss = 0;
  std::string bestUci, bestSan;
  chess::Score bestScore;
  int depth = kMinVerifyDepth;                                  // of the verification searches
  std::optional<std::pair<std::string, std::string>> lastMove;  // the move that led to the position
  bool chess960 = false;
};

// The game's puzzles in main-line order; a stored best move that is not legal gives none.
std::vector<Puzzle> trainingPuzzles(const game::MoveTree& tree, bool chess960);

// The position after `answerUci` (coordinate form), reached by the game's moves and the answer, so that
// it knows its repetitions, and the same as the engine is told it; none when they do not replay.
struct AnswerPosition {
  chess::Position position;
  engine::SearchPosition search;
};
std::optional<AnswerPosition> positionAfter(const Puzzle& puzzle, const std::string& answerUci);

// Whether a category is serious enough to train on.
bool isTrainingCategory(const std::optional<std::string>& category);

}  // namespace quorvel::analysis
