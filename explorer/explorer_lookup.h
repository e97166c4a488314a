#pragma once
// Looking a position up in an index, as the CLI and the core both do: the position comes as a FEN,
// the moves come back with their SAN and coordinate forms.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explorer/explorer_db.h"

namespace quorvel::explorer {

// The key the index files the position under; none when the FEN is not a position. An en-passant
// square that no pawn can take on is left out, as it is when the position is reached by playing.
std::optional<std::uint64_t> positionKey(std::string_view fen);

struct ExplorerMove {
  std::string san;
  std::string uci;
  MoveStats stats;
};

// Moves whose code is not a legal move of the position (a hash that two positions share) are left out.
std::vector<ExplorerMove> explorerMoves(ExplorerDb& db, std::string_view fen,
                                        const std::optional<PlayerFilter>& player);

}  // namespace quorvel::explorer
