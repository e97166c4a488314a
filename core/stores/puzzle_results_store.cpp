/*
 * Keeps puzzle outcomes as a single JSON object in storage, keyed by game id; each record holds an
 * `updated` time and a `results` object mapping puzzle key to outcome name. The constructor loads
 * the whole object once, and get works from memory. set rebuilds one game's record, prunes the
 * object to the newest kMaxGames records and rewrites all of it. When the write fails, memory
 * keeps the change anyway.
 */
#include "core/stores/puzzle_results_store.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

#include "core/storage/storage_keys.h"

namespace quorvel::core {
namespace {

StoredJson readGames(KeyValueStore& storage) {
  std::optional<StoredJson> stored = readStored(storage, kPuzzleResultsKey);
  // A missing, unreadable or non-object value starts from an empty object, which the next set then
  // writes over.
  if (!stored || !stored->is_object()) return StoredJson::object();
  return std::move(*stored);
}

// A missing or unusable time counts as the oldest.
double updatedOf(const StoredJson& record) {
  if (!record.is_object()) return 0;
  const auto found = record.find("updated");
  if (found == record.end() || !found->is_number()) return 0;
  const double updated = found->get<double>();
  // NaN cannot be ordered, and it would break the sort in prune, so it counts as 0.
  return std::isnan(updated) ? 0 : updated;
}

}  // namespace

std::string_view puzzleOutcomeName(PuzzleOutcome outcome) {
  // Any value other than Solved is named "failed".
  return outcome == PuzzleOutcome::Solved ? "solved" : "failed";
}

std::optional<PuzzleOutcome> puzzleOutcomeFromName(std::string_view name) {
  if (name == "solved") return PuzzleOutcome::Solved;
  if (name == "failed") return PuzzleOutcome::Failed;
  return std::nullopt;
}

PuzzleResultsStore::PuzzleResultsStore(KeyValueStore& storage, WallClock now)
    : storage_(&storage), now_(std::move(now)), games_(readGames(storage)) {}

PuzzleResults PuzzleResultsStore::get(std::string_view gameId) const {
  PuzzleResults results;
  const auto game = games_.find(gameId);
  if (game == games_.end() || !game->is_object()) return results;
  const auto stored = game->find("results");
  if (stored == game->end() || !stored->is_object()) return results;
  // Values that are not one of the two names are left out of the result, but they stay in games_
  // until set rewrites this game's record.
  for (const auto& [key, value] : stored->items()) {
    if (!value.is_string()) continue;
    if (const auto outcome = puzzleOutcomeFromName(value.get_ref<const std::string&>())) {
      results.emplace(key, *outcome);
    }
  }
  return results;
}

bool PuzzleResultsStore::set(std::string_view gameId, std::string_view puzzleKey, PuzzleOutcome outcome) {
  // Starts from the parsed results, so the rewritten record keeps only recognised outcomes and
  // only the `updated` and `results` fields. Other games' records stay exactly as stored.
  PuzzleResults results = get(gameId);
  results.insert_or_assign(std::string(puzzleKey), outcome);

  StoredJson resultsJson = StoredJson::object();
  for (const auto& [key, value] : results) resultsJson[key] = puzzleOutcomeName(value);
  StoredJson record = StoredJson::object();
  // The clock gives milliseconds since the epoch; prune reads this value back as a double through
  // updatedOf.
  record["updated"] = now_();
  record["results"] = std::move(resultsJson);
  games_[std::string(gameId)] = std::move(record);

  // Pruning runs before the write, so the stored object never holds more than kMaxGames games.
  prune(gameId);
  return writeStored(*storage_, kPuzzleResultsKey, games_);
}

PuzzleTally PuzzleResultsStore::tally(std::string_view gameId,
                                      const std::optional<std::vector<std::string>>& puzzleKeys) const {
  const PuzzleResults results = get(gameId);
  PuzzleTally tally;
  const auto count = [&](PuzzleOutcome outcome) {
    // The condition picks which counter is incremented, by reference.
    ++(outcome == PuzzleOutcome::Solved ? tally.solved : tally.failed);
  };
  if (!puzzleKeys) {
    for (const auto& [key, outcome] : results) count(outcome);
    return tally;
  }
  // A key listed twice counts twice, and a key with no stored result counts in neither total.
  for (const std::string& key : *puzzleKeys) {
    if (const auto found = results.find(key); found != results.end()) count(found->second);
  }
  return tally;
}

void PuzzleResultsStore::prune(std::string_view justSet) {
  // For example, with 201 games after a set, only the oldest one is dropped; at 200 or fewer
  // nothing is sorted.
  if (games_.size() <= kMaxGames) return;
  std::vector<std::pair<double, std::string>> byUpdated;
  byUpdated.reserve(games_.size());
  // The game just written stays even when a stored time lies in the future (a clock set back since).
  for (const auto& [id, record] : games_.items()) {
    byUpdated.emplace_back(id == justSet ? std::numeric_limits<double>::infinity() : updatedOf(record), id);
  }
  // Stable, so equal times keep the stored order.
  std::stable_sort(byUpdated.begin(), byUpdated.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::unordered_set<std::string> kept;
  // games_.size() exceeds kMaxGames here, so byUpdated has at least kMaxGames + 1 entries and
  // every index is in range.
  for (std::size_t i = 0; i < kMaxGames; ++i) kept.insert(std::move(byUpdated[i].second));
  // Rebuilt rather than erased one by one: a huge stored value would make single erasures quadratic.
  StoredJson newest = StoredJson::object();
  for (auto& [id, record] : games_.items()) {
    // Moving each record out is fine because games_ is replaced right after this loop.
    if (kept.contains(id)) newest[id] = std::move(record);
  }
  games_ = std::move(newest);
}

}  // namespace quorvel::core
