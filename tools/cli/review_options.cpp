/*
 * Turns the arguments of the review command into ReviewOptions, or into the text of a usage error.
 * The arguments are walked once, left to right: a flag that takes a value consumes the next
 * argument, the first positional argument (or "-") becomes the input, and anything else ends the
 * walk with an error. Numeric values must be plain digits within a range, and a repeated flag
 * keeps its last value.
 */
#include "tools/cli/review_options.h"

namespace quorvel::cli {
namespace {

std::optional<int> wholeNumberIn(const std::string& text, int low, int high) {
  // At most nine digits keeps the value below 10^9, so the int cannot overflow. Empty text, signs
  // and spaces are refused: "014" gives 14, while "-3" and "1e3" give none.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

std::variant<ReviewOptions, std::string> readReviewOptions(const Args& args) {
  ReviewOptions options;
  bool haveInput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--json") {
      options.json = true;
      continue;
    }
    if (arg == "-o" || arg == "--output" || arg == "--depth" || arg == "--engine" || arg == "--jobs") {
      // A value flag given as the last argument is an error; otherwise ++i skips the value, so
      // "--depth 20 game.pgn" never takes "20" as the input.
      if (i + 1 >= args.size()) return arg + " needs a value";
      const std::string& value = args[++i];
      if (arg == "-o" || arg == "--output") {
        if (value.empty()) return arg + " needs a file name";
        options.output = value;
      } else if (arg == "--engine") {
        if (value.empty()) return "--engine needs the path of an executable";
        options.engine = value;
      } else if (arg == "--depth") {
        const auto depth = wholeNumberIn(value, kMinReviewDepth, kMaxReviewDepth);
        if (!depth) {
          return "--depth takes " + std::to_string(kMinReviewDepth) + " to " +
                 std::to_string(kMaxReviewDepth);
        }
        options.depth = *depth;
      } else {
        const auto jobs = wholeNumberIn(value, 1, kMaxReviewJobs);
        if (!jobs) return "--jobs takes 1 to " + std::to_string(kMaxReviewJobs);
        options.jobs = *jobs;
      }
      continue;
    }
    // Only the first positional argument becomes the input. A second one, or any unknown argument
    // starting with a dash, falls through to the error below.
    if (!haveInput && (!arg.starts_with('-') || arg == "-")) {
      options.input = arg;
      haveInput = true;
      continue;
    }
    return "unexpected argument " + arg;
  }
  if (!haveInput) return std::string("missing the PGN file");
  return options;
}

}  // namespace quorvel::cli
