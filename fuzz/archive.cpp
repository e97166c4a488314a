// The stored archive and puzzle results (JSON written by earlier runs, or damaged): read by their stores
// at start, each archived game opened as the archive list opens it, and the archive written again.

#include "core/storage/storage_keys.h"
#include "core/stores/archive_store.h"
#include "core/stores/puzzle_results_store.h"
#include "fuzz_support.h"
#include "stored_values.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  auto store = fuzz::storeHolding(core::kArchiveKey, text);
  store.put(std::string(core::kPuzzleResultsKey), std::string(text));
  const core::WallClock now = [] { return std::int64_t{1'704'067'200'000}; };

  core::PuzzleResultsStore puzzles(store, now);
  core::ArchiveStore archive(store, now, fuzz::fixedContext());
  const std::vector<core::ArchiveEntry> entries = archive.list();
  int opened = 0;
  for (const core::ArchiveEntry& entry : entries) {
    fuzz::require(archive.get(entry.id) != nullptr, "every listed entry can be found by its id");
    (void)core::archiveEntryToJson(entry);
    auto game = game::GameState::fromJSON(entry.game.value(), fuzz::fixedContext());
    if (game && ++opened <= 4) (void)archive.upsert(*game, std::nullopt);
  }
  if (!entries.empty()) archive.remove(entries.front().id);

  core::ArchiveStore reread(store, now, fuzz::fixedContext());
  fuzz::require(reread.list() == archive.list(), "the archive reads back as it was written");
  return 0;
}
