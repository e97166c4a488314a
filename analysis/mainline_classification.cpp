/*
 * Builds classification inputs from the evaluations stored on game nodes and writes verdicts back
 * onto the main line. mainlineVerdicts walks the main line alongside the FEN of each position and
 * pairs every move with the position it was played in. classifyMainline clears every node's
 * results, then writes the verdicts back by node id.
 */
#include "analysis/mainline_classification.h"

#include <string>
#include <utility>

#include "game/position_walk.h"

namespace quorvel::analysis {

std::optional<ClassificationInput> classificationInput(const game::GameNode& node, std::string parentFen,
                                                       bool chess960) {
  const game::GameNode* parent = node.parent();
  if (!parent || !parent->eval || !node.eval) return std::nullopt;
  ClassificationInput input{parent->eval->score,   node.eval->score,     node.color,           node.uci(),
                            parent->eval->bestUci, parent->eval->second, std::move(parentFen), chess960};
  // Set only when the parent move was itself a capture; a root carries no move to read a square
  // from.
  if (parent->capture() && !parent->isRoot()) input.lastCaptureSquare = parent->to();
  return input;
}

std::vector<MoveVerdict> mainlineVerdicts(const game::MoveTree& tree, bool chess960) {
  std::vector<MoveVerdict> verdicts;
  const std::vector<const game::GameNode*> line = tree.mainline();
  const std::vector<std::string> fens = game::fensAlong(tree, line, chess960);
  // fens[i − 1] is the position node i was played in. The bound on `fens` stops the loop early if
  // fensAlong returns fewer positions than the line has nodes.
  for (std::size_t i = 1; i < line.size() && i < fens.size(); ++i) {
    const game::GameNode* node = line[i];
    if (auto input = classificationInput(*node, fens[i - 1], chess960)) {
      verdicts.push_back(MoveVerdict{node->id(), classifyMove(*input)});
    }
  }
  return verdicts;
}

void classifyMainline(game::MoveTree& tree, bool chess960) {
  const std::vector<MoveVerdict> verdicts = mainlineVerdicts(tree, chess960);
  for (game::GameNode* node : tree.allNodes()) {
    node->category.reset();
    node->cpLoss.reset();
    node->accuracy.reset();
  }
  for (const MoveVerdict& verdict : verdicts) {
    // Each id comes from this same tree's main line, read just above.
    game::GameNode* node = tree.get(verdict.nodeId);
    node->category = verdict.classification.category;
    node->cpLoss = verdict.classification.cpLoss;
    node->accuracy = verdict.classification.accuracy;
  }
}

}  // namespace quorvel::analysis
