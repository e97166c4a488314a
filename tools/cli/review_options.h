#pragma once
// The arguments of `quorvel review`: the PGN file (or - for standard input), where the result goes, the
// search depth, the engine and the number of engines side by side, and the output form.

#include <optional>
#include <string>
#include <variant>

#include "analysis/mainline_review.h"
#include "tools/cli/commands.h"

namespace quorvel::cli {

inline constexpr int kDefaultReviewDepth = 14;  // as the window's full review
inline constexpr int kMinReviewDepth = 6;       // the window's range
inline constexpr int kMaxReviewDepth = 30;
inline constexpr int kMaxReviewJobs = 64;

struct ReviewOptions {
  std::string input;
  std::optional<std::string> output;  // standard output when absent
  int depth = kDefaultReviewDepth;
  std::optional<std::string> engine;  // an executable; the built-in engine when absent
  int jobs = 1;
  bool json = false;
};

// The options, or the text of a usage error.
std::variant<ReviewOptions, std::string> readReviewOptions(const Args& args);

}  // namespace quorvel::cli
