#include "chess/notation.h"

#include <algorithm>

#include "chess/text_fields.h"

namespace quorvel::chess {

namespace {

long long displayedMoveNumber(const Position& position) {
  return position.moveNumber() > 0 ? position.moveNumber() : 1;
}

}  // namespace

std::string uciOf(const Move& move) {
  return move.from + move.to + (move.promotion ? std::string(1, *move.promotion) : std::string());
}

CoordinateMove parseUci(std::string_view text) {
  CoordinateMove move;
  move.from = std::string(text.substr(0, std::min<std::size_t>(2, text.size())));
  if (text.size() > 2) move.to = std::string(text.substr(2, 2));
  if (text.size() > 4) move.promotion = text[4];
  return move;
}

MoveRecord makeMoveRecord(Position& position, const MoveText& move, bool strict) {
  MoveRecord record;
  record.moveNumber = displayedMoveNumber(position);
  const auto* text = std::get_if<std::string>(&move);
  auto played =
      text ? position.playText(*text, strict) : position.playCoordinate(std::get<CoordinateMove>(move));
  if (!played) {
    throw ChessError("Invalid move: " + (text ? *text : coordinateMoveJson(std::get<CoordinateMove>(move))));
  }
  const InternalMove& m = played->move;
  record.color = m.color == 0 ? 'w' : 'b';
  record.san = std::move(played->san);
  record.uci = position.uciOf(m);
  record.from = squareName(m.from);
  record.to = position.externalTo(m);
  if (m.promotion) record.promotion = pieceLetter(static_cast<PieceType>(m.promotion));
  record.capture = (m.flags & (kCapture | kEpCapture)) != 0;
  record.castle = (m.flags & (kKingsideCastle | kQueensideCastle)) != 0;
  record.check = record.san.find_first_of("+#") != std::string::npos;
  record.checkmate = record.san.find('#') != std::string::npos;
  record.fen = position.fen();
  return record;
}

std::vector<SanLineEntry> sanLine(std::string_view fen, const std::vector<std::string>& uciMoves,
                                  std::size_t limit) {
  std::vector<SanLineEntry> line;
  std::optional<Chess960Position> position;
  try {
    position.emplace(fen);
  } catch (const ChessError&) {
    return line;
  }
  for (std::size_t i = 0; i < uciMoves.size() && i < limit; ++i) {
    const char side = position->turn();
    const long long number = displayedMoveNumber(*position);
    MoveList legal;
    position->legalMoves(legal);
    const auto m = position->findMove(parseUci(uciMoves[i]), legal);
    if (!m) break;
    SanLineEntry entry;
    entry.san = position->sanOf(*m, legal);
    entry.uci = uciMoves[i];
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

DestMap legalDests(Position& position) {
  DestMap dests;
  auto add = [&](const std::string& from, const std::string& to) {
    auto it =
        std::find_if(dests.begin(), dests.end(), [&](const auto& entry) { return entry.first == from; });
    if (it == dests.end()) {
      dests.emplace_back(from, std::vector<std::string>{to});
    } else if (std::find(it->second.begin(), it->second.end(), to) == it->second.end()) {
      it->second.push_back(to);
    }
  };
  MoveList legal;
  position.legalMoves(legal);
  for (const InternalMove& m : legal) add(squareName(m.from), position.externalTo(m));
  for (const InternalMove& m : legal) {
    if ((m.flags & (kKingsideCastle | kQueensideCastle)) && m.to != m.from)
      add(squareName(m.from), squareName(m.to));
  }
  return dests;
}

std::optional<Score> terminalScore(std::string_view fen) {
  try {
    Chess960Position position(fen);
    if (position.isCheckmate()) return Score::mateIn(0, position.turn() == 'w' ? 'b' : 'w');
    if (position.isStalemate() || position.isInsufficientMaterial() || position.isDrawByFiftyMoves()) {
      return Score::centipawns(0);
    }
  } catch (const ChessError&) {
  }
  return std::nullopt;
}

char sideToMove(std::string_view fen) {
  const auto fields = text::splitFields(fen);
  return fields.size() > 1 && fields[1] == "b" ? 'b' : 'w';
}

}  // namespace quorvel::chess
