/*
 * Holds the start position and the moves played since, and turns them into the UCI position line
 * through the text helpers in uci_messages. searchPositionAt builds one from a FEN alone, with no
 * moves.
 */
#include "engine/search_position.h"

#include <variant>

#include "chess/move.h"
#include "engine/uci_messages.h"

namespace quorvel::engine {

char SearchPosition::sideToMove() const {
  const bool whiteStarts = start.turn == chess::Color::White;
  // Each move flips the turn: when black starts and one move has been played, whiteStarts is false
  // and the count is odd, so white is to move.
  return whiteStarts == (moves.size() % 2 == 0) ? 'w' : 'b';
}

std::optional<SearchPosition> searchPositionAt(std::string_view fen) {
  auto read = chess::readFen(
      fen, chess::FenReadOptions{
               .screen = true, .completeFields = true, .castling = chess::CastlingLetters::Any});
  auto* setup = std::get_if<chess::Setup>(&read);
  if (!setup) return std::nullopt;
  // castlesOntoRook starts false, so castling is written in the ordinary UCI form unless the
  // caller sets it.
  return SearchPosition{std::move(*setup), {}, false};
}

std::string positionLine(const SearchPosition& position) {
  if (position.moves.empty()) return positionLine(chess::writeFen(position.start));
  std::vector<std::string> moves;
  moves.reserve(position.moves.size());
  for (const chess::Move& move : position.moves)
    moves.push_back(chess::uciText(move, position.castlesOntoRook));
  return positionLine(chess::writeFen(position.start), moves);
}

}  // namespace quorvel::engine
