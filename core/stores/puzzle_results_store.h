#pragma once
// How the user did on the training puzzles of each game: per game id, the time of the last change and
// one outcome per puzzle key. Only the 200 most recently updated games are kept.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/key_value_store.h"
#include "core/storage/stored_value.h"
#include "core/stores/wall_clock.h"

namespace quorvel::core {

enum class PuzzleOutcome { Solved, Failed };

// "solved" or "failed".
std::string_view puzzleOutcomeName(PuzzleOutcome outcome);
std::optional<PuzzleOutcome> puzzleOutcomeFromName(std::string_view name);

// Puzzle key -> outcome.
using PuzzleResults = std::map<std::string, PuzzleOutcome, std::less<>>;

struct PuzzleTally {
  int solved = 0;
  int failed = 0;
  bool operator==(const PuzzleTally&) const = default;
};

class PuzzleResultsStore {
 public:
  static constexpr std::size_t kMaxGames = 200;

  // A stored value that is not an object gives no results. `storage` must outlive this object.
  PuzzleResultsStore(KeyValueStore& storage, WallClock now);

  // The game's results that are `solved` or `failed`; other stored values are left out.
  PuzzleResults get(std::string_view gameId) const;
  // Records the outcome, keeps the newest games and writes everything. False when the write failed;
  // the outcome then stays in force for this run.
  bool set(std::string_view gameId, std::string_view puzzleKey, PuzzleOutcome outcome);
  // Among `puzzleKeys`, or among all of the game's results when none are given.
  PuzzleTally tally(std::string_view gameId,
                    const std::optional<std::vector<std::string>>& puzzleKeys = std::nullopt) const;

 private:
  void prune(std::string_view justSet);

  KeyValueStore* storage_;
  WallClock now_;
  StoredJson games_;  // kept as stored, so values this program does not know survive a rewrite
};

}  // namespace quorvel::core
