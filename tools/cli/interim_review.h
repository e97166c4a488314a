/*
 * Declares the review interface: the category names, the per-side totals that summarize builds,
 * classifyMainline, and MainlineReview. MainlineReview reaches its engine only through the three
 * functions in ReviewEngine. It reports through the three callbacks in ReviewObserver, which must
 * all be set, because the review calls them without checking.
 */
#pragma once
// TEMPORARY stand-in for the shared review loop in analysis/ (same names and shapes), until it is merged;
// then this file goes and `interim::` becomes `analysis::`.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_controller.h"
#include "game/move_tree.h"

namespace quorvel::cli::interim {

// counts in SideSummary follows this order. A move is counted where its category string equals an
// entry here.
inline constexpr std::array<std::string_view, 8> kCategories = {"brilliant",  "great",   "best", "good",
                                                                "inaccuracy", "mistake", "miss", "blunder"};

struct SideSummary {
  int moves = 0;
  std::array<int, kCategories.size()> counts = {};
  // accuracy and avgCpLoss stay empty for a side with no classified move.
  std::optional<double> accuracy;
  std::optional<double> avgCpLoss;
};
struct GameSummary {
  SideSummary white;
  SideSummary black;
};
GameSummary summarize(std::span<const game::GameNode* const> nodes);
void classifyMainline(game::MoveTree& tree, bool chess960);

struct ReviewEngine {
  using Done = std::function<void(engine::SearchResult)>;
  std::function<bool(engine::SearchRequest, Done)> search;
  std::function<void()> stop;
  std::function<bool()> ready;
};
enum class ReviewEnd { Complete, Cancelled, EngineLost };
struct ReviewObserver {
  std::function<void(std::size_t index, const game::Evaluation& evaluation)> evaluated;
  std::function<void(std::size_t done, std::size_t total)> progress;
  std::function<void(ReviewEnd end)> finished;
};

class MainlineReview {
 public:
  MainlineReview(ReviewEngine engine, std::vector<std::string> fens, int depth, ReviewObserver observer);
  void start();

 private:
  void advance();
  ReviewEngine engine_;
  std::vector<std::string> fens_;
  int depth_;
  ReviewObserver observer_;
  std::size_t next_ = 0;
  // alive_ expires with the review, so a search finishing after the review is destroyed does
  // nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel::cli::interim
