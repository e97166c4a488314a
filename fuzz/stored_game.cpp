// The stored game in progress (a JSON text the program wrote on an earlier run, possibly damaged or from
// another version): read from storage and restored as the controller does at start. A game that restores
// must store a record that restores to the same game.

#include "core/controller/current_game_record.h"
#include "core/storage/storage_keys.h"
#include "core/stores/archive_entry.h"
#include "fuzz_support.h"
#include "stored_values.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto store = fuzz::storeHolding(core::kCurrentGameKey, fuzz::asText(data, size));
  const std::optional<core::StoredJson> record = core::readStored(store, core::kCurrentGameKey);
  if (!record) return 0;

  (void)core::archiveEntryFromJson(*record);
  (void)game::GameState::fromJSON(*record, fuzz::fixedContext());

  auto restored = core::restoreCurrentGame(record, fuzz::fixedContext());
  if (!restored) return 0;
  const core::StoredJson again =
      core::currentGameRecord(restored->game, restored->orientation, restored->humanColor, restored->clock);
  fuzz::require(core::writeStored(store, core::kCurrentGameKey, again), "a restored game can be stored");
  auto second =
      core::restoreCurrentGame(core::readStored(store, core::kCurrentGameKey), fuzz::fixedContext());
  fuzz::require(second.has_value(), "a stored restored game restores again");
  fuzz::require(second->game.toJSON() == restored->game.toJSON(), "a game survives storing it again");
  return 0;
}
