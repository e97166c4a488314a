/*
 * Turns a FEN into the key the index files it under, and into the stored moves with their SAN.
 * Both go through positionOf, which reads the FEN and then reads the position's own written text,
 * so the key matches the one stored for positions reached in play. explorerMoves fetches the stats
 * under that key and replays each move code on a copy of the position to get its SAN.
 */
#include "explorer/explorer_lookup.h"

#include "chess/move_text.h"
#include "chess/position.h"

namespace quorvel::explorer {

namespace {

std::optional<chess::Position> positionOf(std::string_view fen) {
  auto read = chess::Position::fromFen(fen);
  const auto* position = std::get_if<chess::Position>(&read);
  if (position == nullptr) return std::nullopt;
  // Read again from its own text, which drops an en passant square no capture can use, as the index
  // keys positions reached by play.
  return chess::Position::fromWrittenFen(position->fen());
}

}  // namespace

std::optional<std::uint64_t> positionKey(std::string_view fen) {
  const std::optional<chess::Position> position = positionOf(fen);
  if (!position) return std::nullopt;
  return position->hash();
}

std::vector<ExplorerMove> explorerMoves(ExplorerDb& db, std::string_view fen,
                                        const std::optional<PlayerFilter>& player) {
  std::vector<ExplorerMove> found;
  const std::optional<chess::Position> position = positionOf(fen);
  if (!position) return found;
  for (const MoveStats& stats : db.moves(position->hash(), player)) {
    const std::string uci = moveCodeUci(stats.move);
    chess::Position after = *position;
    // The coordinate text splits as origin (first two characters), target (next two) and an
    // optional fifth promotion letter: "e7e8q" gives e7, e8 and 'q'.
    chess::CoordinateMove record{uci.substr(0, 2), uci.substr(2, 2), std::nullopt};
    if (uci.size() == 5) record.promotion = uci[4];
    const auto played = chess::playCoordinate(after, record);
    if (!played) continue;
    found.push_back({played->san, uci, stats});
  }
  return found;
}

}  // namespace quorvel::explorer
