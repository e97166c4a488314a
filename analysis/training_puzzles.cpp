/*
 * Walks the game's main line once, keeping the coordinate moves from the root up to each move's
 * parent, and turns each judged move whose parent holds a different engine best move into a Puzzle
 * carrying that prefix. positionAfter replays the same prefix and then an answer from the root
 * FEN, building the engine's search position move by move, so an answer is checked with the game's
 * repetitions known.
 */
#include "analysis/training_puzzles.h"

#include <algorithm>
#include <utility>

#include "chess/move_text.h"
#include "chess/notation.h"
#include "game/position_walk.h"

namespace quorvel::analysis {

bool isTrainingCategory(const std::optional<std::string>& category) {
  return category == "mistake" || category == "miss" || category == "blunder";
}

std::optional<AnswerPosition> positionAfter(const Puzzle& puzzle, const std::string& answerUci) {
  // An unreadable root FEN gives no position, and then no answer position.
  auto read = chess::Position::fromFen(puzzle.startFen, chess::PositionOptions{.chess960 = puzzle.chess960});
  auto* position = std::get_if<chess::Position>(&read);
  if (position == nullptr) return std::nullopt;
  engine::SearchPosition search{chess::readAcceptedFen(puzzle.startFen), {}, position->castling960()};
  // Plays one move and records it for the engine only when it applies, so board and search moves
  // stay in step; a failed move ends the replay with none.
  auto play = [&](const std::string& uci) {
    const auto played = chess::playCoordinate(*position, chess::parseUci(uci));
    if (played) search.moves.push_back(played->move);
    return played.has_value();
  };
  for (const std::string& uci : puzzle.moves) {
    if (!play(uci)) return std::nullopt;
  }
  if (!play(answerUci)) return std::nullopt;
  return AnswerPosition{std::move(*position), std::move(search)};
}

std::vector<Puzzle> trainingPuzzles(const game::MoveTree& tree, bool chess960) {
  std::vector<Puzzle> puzzles;
  std::vector<std::string> moves;  // from the root to the node's parent
  const std::vector<const game::GameNode*> line = tree.mainline();
  for (std::size_t i = 1; i < line.size(); ++i) {
    const game::GameNode* node = line[i];
    const game::GameNode* parent = node->parent();
    // The root has no move of its own, so only non-root parents are added; the list holds the
    // moves up to the parent even for nodes skipped below.
    if (parent->parent() != nullptr) moves.push_back(parent->uci());
    if (!isTrainingCategory(node->category)) continue;
    // A missing evaluation or best move, or a best move equal to the played one, makes no puzzle.
    if (!parent->eval || !parent->eval->bestUci || *parent->eval->bestUci == node->uci()) continue;
    // Only a move that makes a puzzle needs its position, which few do.
    const auto position = game::positionAt(tree, *parent, chess960);
    if (!position) continue;
    // At the root the stored root FEN is used as given; elsewhere the FEN comes from the walked
    // position.
    const std::string parentFen = parent->isRoot() ? tree.rootFen() : position->fen();
    const std::string& best = *parent->eval->bestUci;
    const auto named = chess::sanLine(parentFen, {best}, 1);
    if (named.empty()) continue;

    Puzzle puzzle;
    // For a parent at ply 23 the key is "23|" followed by its FEN.
    puzzle.key = std::to_string(parent->ply()) + "|" + parentFen;
    puzzle.nodeId = node->id();
    puzzle.fen = parentFen;
    puzzle.startFen = tree.rootFen();
    puzzle.moves = moves;
    puzzle.mover = node->color;
    puzzle.playedLabel = std::to_string(node->moveNumber) + (node->color == 'w' ? ". " : "... ") + node->san;
    puzzle.playedUci = node->uci();
    puzzle.category = *node->category;
    puzzle.playedLoss = node->cpLoss.value_or(0);
    puzzle.bestUci = best;
    puzzle.bestSan = named.front().san;
    puzzle.bestScore = parent->eval->score;
    // A stored depth of 5 becomes 8 and one of 30 becomes 22.
    puzzle.depth = std::clamp(parent->eval->depth, kMinVerifyDepth, kMaxVerifyDepth);
    if (!parent->isRoot()) puzzle.lastMove = std::pair(parent->from(), parent->to());
    puzzle.chess960 = chess960;
    puzzles.push_back(std::move(puzzle));
  }
  return puzzles;
}

}  // namespace quorvel::analysis
