#pragma once
// The archive of finished, imported and saved games, most recently stored first. Every change rewrites
// the whole archive; storing a game that did not change (only its current node moved) writes nothing.
// The archive has no entry limit of its own: when storage is full a store fails, the archive keeps what
// it had, and the caller tells the user.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/key_value_store.h"
#include "core/stores/archive_entry.h"
#include "core/stores/wall_clock.h"
#include "game/event_channel.h"
#include "game/game_context.h"
#include "game/game_state.h"
#include "game/pgn_reader.h"

namespace quorvel::core {

struct GameToArchive {
  std::reference_wrapper<const game::GameState> game;
  std::optional<std::string> result;  // none: the game's `Result` header
};

class ArchiveStore {
 public:
  using Events = game::EventChannel<>;
  static constexpr std::string_view kChangeEvent = "change";

  // Reads the stored archive; entries without a text id or a game are left out, and a value that is
  // not an array gives an empty archive. `storage` must outlive this object.
  ArchiveStore(KeyValueStore& storage, WallClock now, game::GameContext context);

  const std::vector<ArchiveEntry>& list() const { return entries_; }
  // Null when no entry has that id; valid until the archive next changes.
  const ArchiveEntry* get(std::string_view id) const;
  // The archived entry holding this game (the same players, date, event, start and moves, variations
  // included), if any: a game opened again from a link or a PGN keeps its place in the archive.
  const ArchiveEntry* find(const game::MoveTree& tree, const game::Headers& headers) const;
  Events& events() { return events_; }

  // True without writing when the archive already holds this game with the same result and the same
  // stored form apart from the current-node path (the entry keeps its place and time). Otherwise
  // whether storing it succeeded.
  bool upsert(const game::GameState& game, std::optional<std::string> result);
  // New entries go first, in the given order, followed by the other old entries; a later game with an
  // id already given in the list is left out. The number of entries stored, or 0 (archive unchanged)
  // when the list is empty or the write failed.
  std::size_t upsertMany(std::span<const GameToArchive> games);
  // Read games stored in one write, each with default headers overlaid by its own, the id
  // `idPrefix` + its index and its own result. A game whose start position cannot be set up is skipped.
  std::size_t upsertGames(std::span<const game::ReadGame> games, std::string_view idPrefix);
  // Both change memory even when the write fails. Clearing then removes the stored key instead, so the
  // archive is empty on the next start too.
  void remove(std::string_view id);
  void clear();

 private:
  // Puts the entries first (the first of any repeated id wins), writes, and adopts the result only when
  // the write succeeded. The number of entries stored.
  std::size_t store(std::vector<ArchiveEntry> made);
  bool write(const std::vector<ArchiveEntry>& entries);

  KeyValueStore* storage_;
  WallClock now_;
  game::GameContext context_;
  std::vector<ArchiveEntry> entries_;
  Events events_;
};

}  // namespace quorvel::core
