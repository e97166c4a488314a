#pragma once
// Classifying the moves of a game tree from the evaluations its nodes hold: the input for one move, and
// the whole main line afresh (classifications in variations are dropped, since only the main line was
// reviewed together).

#include <optional>
#include <string>
#include <vector>

#include "analysis/move_classification.h"
#include "game/move_tree.h"

namespace quorvel::analysis {

// None for the root or when the node or its parent has no evaluation. `parentFen`: the position the
// move was played in.
std::optional<ClassificationInput> classificationInput(const game::GameNode& node, std::string parentFen,
                                                       bool chess960);

struct MoveVerdict {
  int nodeId = 0;
  Classification classification;
  bool operator==(const MoveVerdict&) const = default;
};

// The verdict of every main-line move whose classification input exists, in game order. No depth
// requirement: whatever evaluations the nodes hold are used.
std::vector<MoveVerdict> mainlineVerdicts(const game::MoveTree& tree, bool chess960);

// Clears `category`, `cpLoss` and `accuracy` on every node of the tree, variations included, then stores
// the main line's verdicts. (The window does the same through its game state, which owns its tree.)
void classifyMainline(game::MoveTree& tree, bool chess960);

}  // namespace quorvel::analysis
