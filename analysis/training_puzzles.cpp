#include "analysis/training_puzzles.h"

#include <algorithm>

#include "chess/notation.h"

namespace quorvel::analysis {

bool isTrainingCategory(const std::optional<std::string>& category) {
  return category == "mistake" || category == "miss" || category == "blunder";
}

std::vector<Puzzle> trainingPuzzles(const game::MoveTree& tree, bool chess960) {
  std::vector<Puzzle> puzzles;
  for (const game::GameNode* node : tree.mainline()) {
    const game::GameNode* parent = node->parent();
    if (parent == nullptr || !isTrainingCategory(node->category)) continue;
    if (!parent->eval || !parent->eval->bestUci || *parent->eval->bestUci == node->uci) continue;
    const std::string& best = *parent->eval->bestUci;
    const auto named = chess::sanLine(parent->fen, {best}, 1);
    if (named.empty()) continue;

    Puzzle puzzle;
    puzzle.key = std::to_string(parent->ply()) + "|" + parent->fen;
    puzzle.nodeId = node->id();
    puzzle.fen = parent->fen;
    puzzle.mover = node->color;
    puzzle.playedLabel = std::to_string(node->moveNumber) + (node->color == 'w' ? ". " : "... ") + node->san;
    puzzle.playedUci = node->uci;
    puzzle.category = *node->category;
    puzzle.playedLoss = node->cpLoss.value_or(0);
    puzzle.bestUci = best;
    puzzle.bestSan = named.front().san;
    puzzle.bestScore = parent->eval->score;
    puzzle.depth = std::clamp(parent->eval->depth, kMinVerifyDepth, kMaxVerifyDepth);
    if (!parent->isRoot()) puzzle.lastMove = std::pair(parent->from, parent->to);
    puzzle.chess960 = chess960;
    puzzles.push_back(std::move(puzzle));
  }
  return puzzles;
}

}  // namespace quorvel::analysis
