// Moves as text: SAN writing, the tolerant reading of move texts and coordinate records, and the quick
// replay of recorded games.

#include "chess/move_text.h"

#include <string>
#include <utility>

#include "chess/san_pattern.h"

namespace quorvel::chess {

namespace {

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// SAN as compared when reading: no check suffix, no '='.
std::string withoutFirst(std::string s, char c) {
  if (auto pos = s.find(c); pos != std::string::npos) s.erase(pos, 1);
  return s;
}

// Whether `text` equals `clean` once the first `skipped` character of `text` is left out.
bool equalsIgnoringFirst(std::string_view text, std::string_view clean, char skipped) {
  const std::size_t at = text.find(skipped);
  if (at == std::string_view::npos) return text == clean;
  return text.size() == clean.size() + 1 && text.substr(0, at) == clean.substr(0, at) &&
         text.substr(at + 1) == clean.substr(at);
}

// Removes the first '=' and a trailing check/mate sign followed by any run of '!' and '?'.
std::string cleanMoveText(std::string_view text) {
  const std::size_t equals = text.find('=');
  std::string s;
  if (equals == std::string_view::npos) {
    s = text;
  } else {
    s.reserve(text.size() - 1);
    s.append(text.substr(0, equals)).append(text.substr(equals + 1));
  }
  std::size_t end = s.size();
  while (end > 0 && (s[end - 1] == '!' || s[end - 1] == '?')) --end;
  if (end > 0 && (s[end - 1] == '+' || s[end - 1] == '#')) --end;
  s.resize(end);
  return s;
}

// Piece type named by the first character: none means any piece, kNoPiece means no legal move fits.
std::optional<PieceType> inferPieceType(std::string_view clean) {
  if (clean.empty()) return kNoPiece;
  const char first = clean[0];
  if (first >= 'a' && first <= 'h') {
    if (san_pattern::holdsTwoSquares(clean)) return std::nullopt;
    return kPawn;
  }
  if (lower(first) == 'o') return kKing;
  return pieceTypeFromLetter(first);
}

bool typeFits(const std::optional<PieceType>& filter, const Move& m) {
  return !filter || *filter == m.piece;
}

// A castling text as the Chess960 reading compares it: zeros read as O, without check, mate or
// judgement signs.
std::string castleText(std::string_view text) {
  std::string castle(text);
  for (char& c : castle) {
    if (c == '0') c = 'O';
  }
  while (!castle.empty() &&
         (castle.back() == '+' || castle.back() == '#' || castle.back() == '!' || castle.back() == '?')) {
    castle.pop_back();
  }
  return castle;
}

bool namesCastle(const Move& m, std::string_view castle) {
  return ((m.flags & kKingsideCastle) && castle == "O-O") ||
         ((m.flags & kQueensideCastle) && castle == "O-O-O");
}

// The target square and promotion letter a cleaned SAN text ends with, when it has that shape.
struct SanTail {
  int target = -1;
  char promotion = 0;  // upper-case letter or 0
};
SanTail sanTailOf(std::string_view clean) {
  SanTail tail;
  std::string_view squarePart = clean;
  if (!clean.empty()) {
    const char last = clean.back();
    if (last == 'N' || last == 'B' || last == 'R' || last == 'Q') {
      tail.promotion = last;
      squarePart.remove_suffix(1);
    }
  }
  if (squarePart.size() >= 2) {
    if (auto sq = parseSquare(squarePart.substr(squarePart.size() - 2))) tail.target = *sq;
  }
  return tail;
}

// SAN without its check sign; `legal` holds the moves that could make it ambiguous.
std::string sanCore(const Move& m, const MoveList& legal) {
  if (m.flags & kKingsideCastle) return "O-O";
  if (m.flags & kQueensideCastle) return "O-O-O";
  std::string out;
  if (m.piece == kPawn) {
    if (m.flags & (kCapture | kEpCapture)) {
      out += static_cast<char>('a' + fileOf(m.from));
      out += 'x';
    }
    out += squareName(m.to);
    if (m.promotion) {
      out += '=';
      out += upper(pieceLetter(static_cast<PieceType>(m.promotion)));
    }
    return out;
  }
  out += upper(pieceLetter(static_cast<PieceType>(m.piece)));
  bool ambiguous = false;
  bool sameRank = false;
  bool sameFile = false;
  for (const Move& other : legal) {
    if (other.piece != m.piece || other.to != m.to || other.from == m.from || other.isCastle()) continue;
    ambiguous = true;
    if (rankIndexOf(other.from) == rankIndexOf(m.from)) sameRank = true;
    if (fileOf(other.from) == fileOf(m.from)) sameFile = true;
  }
  if (ambiguous) {
    const std::string origin = squareName(m.from);
    if (sameRank && sameFile) {
      out += origin;
    } else if (sameFile) {
      out += origin[1];
    } else {
      out += origin[0];
    }
  }
  if (m.flags & kCapture) out += 'x';
  out += squareName(m.to);
  return out;
}

// SAN without its check sign, disambiguated only against the legal moves of the same kind onto the
// same target among `pseudo`.
std::string sanCoreOfPseudo(const Position& position, const Move& m, const MoveList& pseudo,
                            bool wasInCheck) {
  MoveList rivals;
  if (m.piece != kPawn && !m.isCastle()) {
    for (const Move& other : pseudo) {
      if (other.piece == m.piece && other.to == m.to && other.from != m.from && !other.isCastle() &&
          position.isLegal(other, wasInCheck)) {
        rivals.push(other);
      }
    }
  }
  rivals.push(m);
  return sanCore(m, rivals);
}

std::optional<Move> findCastleByText(std::string_view text, const MoveList& legal) {
  const std::string castle = castleText(text);
  for (const Move& m : legal) {
    if (namesCastle(m, castle)) return m;
  }
  return std::nullopt;
}

// Plays a legal move and completes its SAN with the check or mate sign.
PlayedMove playWithSan(Position& position, const Move& m, std::string san) {
  if (position.playGivingCheck(m)) san += position.hasLegalMove() ? '+' : '#';
  return PlayedMove{m, std::move(san)};
}

}  // namespace

std::string sanOf(const Position& position, const Move& m, const MoveList& legal) {
  std::string san = sanCore(m, legal);
  if (const char sign = position.checkSign(m)) san += sign;
  return san;
}

std::optional<Move> findMove(const Position& position, std::string_view text, const MoveList& legal,
                             bool strict) {
  if (position.castling960()) {
    if (auto castle = findCastleByText(text, legal)) return castle;
  }
  std::string clean = cleanMoveText(text);
  if (!strict) {
    if (clean == "0-0") clean = "O-O";
    if (clean == "0-0-0") clean = "O-O-O";
  }
  const std::optional<PieceType> inferred = inferPieceType(clean);
  for (const Move& m : legal) {
    if (typeFits(inferred, m) && withoutFirst(sanCore(m, legal), '=') == clean) return m;
  }
  if (strict) return std::nullopt;

  const auto parsed = san_pattern::matchLongForm(clean);
  if (!parsed) return std::nullopt;
  const std::optional<PieceType> filter =
      parsed->piece.empty() ? inferred : std::optional<PieceType>(pieceTypeFromLetter(parsed->piece[0]));
  const std::optional<char> promotion =
      parsed->promotion.empty() ? std::nullopt : std::optional<char>(lower(parsed->promotion[0]));
  for (const Move& m : legal) {
    if (!typeFits(filter, m)) continue;
    const bool promotionFits =
        !promotion || (m.promotion && *promotion == pieceLetter(static_cast<PieceType>(m.promotion)));
    if (parsed->from.empty()) {
      if (withoutFirst(withoutFirst(sanCore(m, legal), '='), 'x') == clean) return m;
      continue;
    }
    if (parsed->to != targetSquareName(m, position.castling960()) || !promotionFits) continue;
    const std::string origin = squareName(m.from);
    if (parsed->from.size() == 2 ? parsed->from == origin
                                 : (parsed->from[0] == origin[0] || parsed->from[0] == origin[1])) {
      return m;
    }
  }
  return std::nullopt;
}

std::optional<Move> findMove(const Position& position, const CoordinateMove& record, const MoveList& legal) {
  const auto from = parseSquare(record.from);
  auto to = parseSquare(record.to);
  if (!from || !to) return std::nullopt;
  auto promotionFits = [&](const Move& m) {
    return !m.promotion ||
           (record.promotion && *record.promotion == pieceLetter(static_cast<PieceType>(m.promotion)));
  };
  if (position.castling960()) {
    for (const Move& m : legal) {
      if (!m.isCastle() || m.from != *from) continue;
      if (*to == m.rookFrom) return m;
      if (*to == m.to) {
        bool ordinary = false;
        for (const Move& other : legal) {
          if (!other.isCastle() && other.from == *from && other.to == *to) ordinary = true;
        }
        if (!ordinary) return m;
      }
    }
    for (const Move& m : legal) {
      if (!m.isCastle() && m.from == *from && m.to == *to && promotionFits(m)) return m;
    }
    return std::nullopt;
  }
  // Putting the king on its own rook asks for castling on that side.
  const auto origin = position.pieceAt(*from);
  const auto target = position.pieceAt(*to);
  if (origin && target && origin->type == kKing && target->type == kRook && origin->color == target->color &&
      rankIndexOf(*from) == rankIndexOf(*to)) {
    to = (*from & 0x70) + (fileOf(*to) > fileOf(*from) ? 6 : 2);
  }
  for (const Move& m : legal) {
    if (m.from == *from && m.to == *to && promotionFits(m)) return m;
  }
  return std::nullopt;
}

std::optional<PlayedMove> playText(Position& position, std::string_view text, bool strict) {
  const bool check = position.inCheck();
  if (position.castling960()) {
    const std::string castle = castleText(text);
    MoveList castles;
    position.castleMoves(castles);
    for (const Move& m : castles) {
      if (namesCastle(m, castle) && position.isLegal(m, check)) return playWithSan(position, m, castle);
    }
  }
  std::string clean = cleanMoveText(text);
  if (!strict) {
    if (clean == "0-0") clean = "O-O";
    if (clean == "0-0-0") clean = "O-O-O";
  }
  const std::optional<PieceType> inferred = inferPieceType(clean);
  const SanTail tail = sanTailOf(clean);
  // An exact SAN names its target square, and only moves of its piece type onto that square can
  // match it or make it ambiguous.
  const bool castleText = clean == "O-O" || clean == "O-O-O";
  MoveList pseudo;
  if (!inferred || *inferred != kNoPiece) {
    if (castleText) {
      position.castleMoves(pseudo);
    } else {
      position.pseudoMovesTo(pseudo, tail.target, inferred.value_or(kNoPiece));
    }
  }
  for (const Move& m : pseudo) {
    if (!typeFits(inferred, m)) continue;
    if (castleText ? !m.isCastle() : (m.isCastle() || m.to != tail.target)) continue;
    if (!castleText && (tail.promotion != 0) != (m.promotion != 0)) continue;
    std::string san = sanCoreOfPseudo(position, m, pseudo, check);
    if (equalsIgnoringFirst(san, clean, '=') && position.isLegal(m, check))
      return playWithSan(position, m, std::move(san));
  }
  if (strict) return std::nullopt;
  // Long algebraic, over-disambiguated or sloppy texts: the complete reading over all legal moves.
  MoveList legal;
  position.legalMoves(legal);
  const auto m = findMove(position, text, legal, false);
  if (!m) return std::nullopt;
  return playWithSan(position, *m, sanCore(*m, legal));
}

std::optional<PlayedMove> playCoordinate(Position& position, const CoordinateMove& record) {
  const auto from = parseSquare(record.from);
  if (!from || !parseSquare(record.to)) return std::nullopt;
  // Every move the record can name starts on its origin (castling moves included).
  MoveList fromOrigin;
  position.pseudoMovesFrom(fromOrigin, *from);
  const bool check = position.inCheck();
  MoveList legal;
  for (const Move& m : fromOrigin) {
    if (position.isLegal(m, check)) legal.push(m);
  }
  const auto m = findMove(position, record, legal);
  if (!m) return std::nullopt;
  MoveList all;
  position.pseudoMoves(all);
  return playWithSan(position, *m, sanCoreOfPseudo(position, *m, all, check));
}

}  // namespace quorvel::chess
