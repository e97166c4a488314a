#pragma once
// Judging one played move: its category, its centipawn loss and its accuracy, from the evaluations of the
// positions before and after it as the mover's win percentage. A sound sacrifice becomes `brilliant`, the
// only good move `great`, a won position given away `miss`.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "chess/score.h"

namespace quorvel::analysis {

struct ClassificationInput {
  chess::Score before;  // best line at the position before the move
  chess::Score after;   // the position after the move
  char mover = 'w';
  std::string playedUci;
  std::optional<std::string> bestUci;      // the best move before, when known
  std::optional<chess::Score> secondBest;  // the second-best line before, when known
  std::string fenBefore;
  bool chess960 = false;
  std::optional<std::string> lastCaptureSquare;  // where the opponent's previous move captured
};

struct Classification {
  std::string category;  // brilliant, great, best, good, inaccuracy, mistake, miss, blunder
  double cpLoss = 0;     // whole centipawns, at least 0
  double accuracy = 0;   // 0 to 100
  bool operator==(const Classification&) const = default;
};

Classification classifyMove(const ClassificationInput& input);
// 100 for no loss; falls with the loss in win percentage (1 gives 96.60, 10 gives 64.58).
double moveAccuracy(double winPercentLoss);

struct SacrificeAnalysis {
  double sacrificed = 0;  // pawns given up, at least 0
  bool winsMaterial = false;
  bool capture = false;
  std::string to;
};
// None when the position does not load or the move is not legal in it.
std::optional<SacrificeAnalysis> analyseSacrifice(std::string_view fenBefore, std::string_view uci,
                                                  bool chess960 = false);

// Every category, in display order (best first, worst last).
inline constexpr std::array<std::string_view, 8> kCategories = {"brilliant",  "great",   "best", "good",
                                                                "inaccuracy", "mistake", "miss", "blunder"};
// The position of a category in `kCategories`; none for an unknown name.
std::optional<std::size_t> categoryIndex(std::string_view category);

// The Italian label of a category ("Brillante" … "Svista"); empty for an unknown name.
std::string_view categoryLabel(std::string_view category);

}  // namespace quorvel::analysis
