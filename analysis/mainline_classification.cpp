#include "analysis/mainline_classification.h"

namespace quorvel::analysis {

std::optional<ClassificationInput> classificationInput(const game::GameNode& node, bool chess960) {
  const game::GameNode* parent = node.parent();
  if (!parent || !parent->eval || !node.eval) return std::nullopt;
  ClassificationInput input{parent->eval->score,   node.eval->score,     node.color,  node.uci,
                            parent->eval->bestUci, parent->eval->second, parent->fen, chess960};
  if (parent->capture && !parent->isRoot()) input.lastCaptureSquare = parent->to;
  return input;
}

std::vector<MoveVerdict> mainlineVerdicts(const game::MoveTree& tree, bool chess960) {
  std::vector<MoveVerdict> verdicts;
  for (const game::GameNode* node : tree.mainline()) {
    if (auto input = classificationInput(*node, chess960)) {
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
    game::GameNode* node = tree.get(verdict.nodeId);
    node->category = verdict.classification.category;
    node->cpLoss = verdict.classification.cpLoss;
    node->accuracy = verdict.classification.accuracy;
  }
}

}  // namespace quorvel::analysis
