/*
 * Links the rules position to the rest of the program through stateless helpers. They split UCI
 * text into a coordinate record, play a text or record and describe the result as a MoveRecord,
 * and turn a FEN plus UCI moves into numbered SAN entries. They also group legal moves by origin
 * square for the board and score positions the rules have decided. Each helper either reads a FEN
 * afresh or works on a Position the caller passes in, and only makeMoveRecord changes the position
 * it is given.
 */
#include "chess/notation.h"

#include <algorithm>

#include "chess/move_text.h"
#include "chess/outcome.h"
#include "chess/text_fields.h"

namespace quorvel::chess {

namespace {

// Clamps a move number of zero or below to 1 for display.
long long displayedMoveNumber(const Position& position) {
  return position.moveNumber() > 0 ? position.moveNumber() : 1;
}

}  // namespace

// Cuts the text by position without checking its content: "e7e8q" gives from "e7", to "e8" and
// promotion 'q', and a text shorter than five characters leaves the promotion unset.
CoordinateMove parseUci(std::string_view text) {
  CoordinateMove move;
  move.from = std::string(text.substr(0, std::min<std::size_t>(2, text.size())));
  if (text.size() > 2) move.to = std::string(text.substr(2, 2));
  if (text.size() > 4) move.promotion = text[4];
  return move;
}

std::optional<MoveRecord> makeMoveRecord(Position& position, const MoveText& move, bool strict) {
  MoveRecord record;
  // Taken before the move is played, because playing black's move 12 advances the position's
  // number to 13.
  record.moveNumber = displayedMoveNumber(position);
  const auto* text = std::get_if<std::string>(&move);
  auto played =
      text ? playText(position, *text, strict) : playCoordinate(position, std::get<CoordinateMove>(move));
  if (!played) return std::nullopt;
  const Move& m = played->move;
  record.move = m;
  record.color = m.color == 0 ? 'w' : 'b';
  record.san = std::move(played->san);
  record.uci = uciText(m, position.castling960());
  record.from = squareName(m.from);
  record.to = targetSquareName(m, position.castling960());
  if (m.promotion) record.promotion = pieceLetter(static_cast<PieceType>(m.promotion));
  record.capture = m.takes();
  record.castle = m.isCastle();
  // Check and mate are read back from the SAN signs rather than worked out again.
  record.check = record.san.find_first_of("+#") != std::string::npos;
  record.checkmate = record.san.find('#') != std::string::npos;
  record.fen = position.fen();
  return record;
}

// Stops at the first move that is not legal, so an unreadable FEN gives an empty line and a bad
// move cuts the line short.
std::vector<SanLineEntry> sanLine(std::string_view fen, const std::vector<std::string>& uciMoves,
                                  std::size_t limit) {
  std::vector<SanLineEntry> line;
  auto read = Position::fromFen(fen);
  auto* position = std::get_if<Position>(&read);
  if (position == nullptr) return line;
  for (std::size_t i = 0; i < uciMoves.size() && i < limit; ++i) {
    const char side = position->turn();
    const long long number = displayedMoveNumber(*position);
    MoveList legal;
    position->legalMoves(legal);
    const auto m = findMove(*position, parseUci(uciMoves[i]), legal);
    if (!m) break;
    SanLineEntry entry;
    entry.san = sanOf(*position, *m, legal);
    entry.uci = uciMoves[i];
    // Only white moves and a line's first black move carry a number: starting at move 7 with black
    // to move, the first entry is "7..." and later black entries have no label.
    if (side == 'w') {
      entry.numberLabel = std::to_string(number) + ".";
    } else if (line.empty()) {
      entry.numberLabel = std::to_string(number) + "...";
    }
    position->play(*m);
    entry.fen = position->fen();
    line.push_back(std::move(entry));
  }
  return line;
}

namespace {

// The linear search keeps origins in first-seen order, and a target already listed is added once,
// as with the four promotion moves onto one square.
void addTarget(DestMap& map, const std::string& from, const std::string& to) {
  auto it = std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == from; });
  if (it == map.end()) {
    map.emplace_back(from, std::vector<std::string>{to});
  } else if (std::find(it->second.begin(), it->second.end(), to) == it->second.end()) {
    it->second.push_back(to);
  }
}

}  // namespace

LegalTargets legalTargets(const Position& position) {
  LegalTargets targets;
  MoveList legal;
  position.legalMoves(legal);
  for (const Move& m : legal) {
    const std::string from = squareName(m.from);
    const std::string to = targetSquareName(m, position.castling960());
    addTarget(targets.dests, from, to);
    if (m.is(kPromotion)) addTarget(targets.promotions, from, to);
  }
  // This second pass also lists the king's own target for castles, so with Chess960 castling both
  // the rook square and the king square are offered; a castle that leaves the king in place adds
  // nothing.
  for (const Move& m : legal) {
    if (m.isCastle() && m.to != m.from) addTarget(targets.dests, squareName(m.from), squareName(m.to));
  }
  return targets;
}

DestMap legalDests(const Position& position) {
  return legalTargets(position).dests;
}

std::optional<Score> terminalScore(const Position& position) {
  const std::optional<Outcome> ending = outcome(position);
  if (!ending) return std::nullopt;
  return terminalScore(*ending);
}

// A decisive ending is mate in zero under the winner's colour letter, and every draw is 0
// centipawns.
Score terminalScore(const Outcome& ending) {
  return ending.winner ? Score::mateIn(0, colorChar(*ending.winner)) : Score::centipawns(0);
}

std::optional<Score> terminalScore(std::string_view fen) {
  const auto read = Position::fromFen(fen);
  const auto* position = std::get_if<Position>(&read);
  if (position == nullptr) return std::nullopt;
  return terminalScore(*position);
}

// Only an exact "b" in the second field reads as black; a missing field or anything else there
// reads as white.
char sideToMove(std::string_view fen) {
  const auto fields = text::splitFields(fen);
  return fields.size() > 1 && fields[1] == "b" ? 'b' : 'w';
}

}  // namespace quorvel::chess
