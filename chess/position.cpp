/*
 * Holds a chess position on a 0x88 board of 128 byte cells, each either zero or a code of piece
 * type and colour. Alongside it sit the side to move, the king squares, castling rights kept as
 * rook squares plus a four-bit mask, the en passant square, the clocks and a Zobrist hash. Moves
 * are generated pseudo-legally, for the whole board, from one square, or backwards onto one
 * target, and then filtered by isLegal, which tests king safety without playing the move. makeMove
 * updates the hash incrementally and pushes a history entry, which unmakeMove restores from. play
 * and unplay add countCurrent and uncountCurrent on top, so scratch copies can make moves without
 * touching repetition counts. FEN placement text is written from a per-rank cache.
 */
#include "chess/position.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "chess/board_geometry.h"
#include "chess/chess960.h"
#include "chess/zobrist.h"

namespace quorvel::chess {

namespace {

using geometry::kBishopSteps;
using geometry::kKingSteps;
using geometry::kKnightSteps;
using geometry::kLines;
using geometry::kRookSteps;

// Zero stays free for an empty cell; white codes run from 1 to 6 and black from 9 to 14, the
// layout that writePlacement's letter table and the key table both index by.
constexpr std::uint8_t pieceCode(PieceType type, Color color) {
  return static_cast<std::uint8_t>(type | (colorIndex(color) << 3));
}
constexpr PieceType typeOf(std::uint8_t code) {
  return static_cast<PieceType>(code & 7);
}
constexpr Color colorOf(std::uint8_t code) {
  return static_cast<Color>(code >> 3);
}

// Row indexes count from the top: row 0 is rank 8, so white's back rank is row 7, whose squares
// are 112 to 119.
constexpr int backRankIndex(Color c) {
  return c == Color::White ? 7 : 0;
}
// One row is 16 cells, and white pawns move toward lower indexes: e2 (100) to e3 (84).
constexpr int pawnStep(Color c) {
  return c == Color::White ? -16 : 16;
}

// Piece keys indexed by board code (type | colour << 3) and cell.
struct PieceKeyTable {
  // Only codes 1 to 6 and 9 to 14 are filled; every other row of the table stays zero.
  std::array<std::array<std::uint64_t, 128>, 16> byCode{};
};
// Built at compile time so that pieceKey is a single lookup by raw cell code, without splitting
// the code into colour and type.
constexpr PieceKeyTable buildPieceKeys() {
  PieceKeyTable table;
  for (int color = 0; color < 2; ++color) {
    for (int type = 1; type <= 6; ++type) table.byCode[type | (color << 3)] = kZobrist.piece[color][type - 1];
  }
  return table;
}
constexpr PieceKeyTable kPieceKeys = buildPieceKeys();

// XORing the same key in and then out cancels, which is how makeMove adds and removes pieces in
// the hash.
std::uint64_t pieceKey(std::uint8_t code, int sq) {
  return kPieceKeys.byCode[code][sq];
}

// White's rights use bits 0 and 1 and black's bits 2 and 3, with side 0 kingside; castleBit(1, 1),
// black queenside, is bit 3, value 8.
constexpr std::uint8_t colorCastleBits(int color) {
  return color == 0 ? 0b0011 : 0b1100;
}
constexpr std::uint8_t castleBit(int color, int side) {
  return static_cast<std::uint8_t>(1 << (color * 2 + side));
}

// Whether `sq` is attacked by a piece of colour `by` on `board`.
bool attackedOn(const std::array<std::uint8_t, 128>& board, int sq, Color by) {
  const std::uint8_t pawn = pieceCode(kPawn, by);
  const int pawnFrom = by == Color::White ? 15 : -17;  // attacker pawn sits below (white) or above
  // A white pawn attacks upward, so an attacker of e5 (52) stands at 52+15 = 67 (d4) or 52+17 = 69
  // (f4).
  for (int d : {pawnFrom, pawnFrom + 2}) {
    const int from = sq + d;
    // The check from >= 0 keeps the array index in range before the cell is read.
    if (from >= 0 && onBoard(from) && board[from] == pawn) return true;
  }
  const std::uint8_t knight = pieceCode(kKnight, by);
  for (int d : kKnightSteps) {
    const int from = sq + d;
    if (from >= 0 && onBoard(from) && board[from] == knight) return true;
  }
  const std::uint8_t king = pieceCode(kKing, by);
  for (int d : kKingSteps) {
    const int from = sq + d;
    if (from >= 0 && onBoard(from) && board[from] == king) return true;
  }
  const std::uint8_t queen = pieceCode(kQueen, by);
  const std::uint8_t bishop = pieceCode(kBishop, by);
  const std::uint8_t rook = pieceCode(kRook, by);
  for (int d : kBishopSteps) {
    // Each ray stops at its first occupied cell, and only a matching slider there attacks; the
    // queen is tested on both ray sets.
    for (int from = sq + d; from >= 0 && onBoard(from); from += d) {
      const std::uint8_t code = board[from];
      if (code == 0) continue;
      if (code == bishop || code == queen) return true;
      break;
    }
  }
  for (int d : kRookSteps) {
    for (int from = sq + d; from >= 0 && onBoard(from); from += d) {
      const std::uint8_t code = board[from];
      if (code == 0) continue;
      if (code == rook || code == queen) return true;
      break;
    }
  }
  return false;
}

}  // namespace

Position::Position() {
  // Read once: a default position is made often (every new game, every empty tree).
  static const Position start = [] {
    // Screening is off for the fixed start FEN, and std::get takes the read as successful.
    const auto read = readFen(kStartFen, FenReadOptions{.screen = false});
    return fromSetup(std::get<Setup>(read));
  }();
  *this = start;
}

// Turns castling files into rook squares on each back rank: a white right on file 7 becomes 112+7
// = 119 (h1), and a black right on file 0 becomes 0 (a8).
Position Position::fromSetup(const Setup& setup, bool chess960) {
  Position position{Empty{}};
  position.chess960_ = chess960;
  const CastlingRights rights = parseCastlingRights(setup.cells, setup.castling);
  Rights squares;
  for (int color = 0; color < 2; ++color) {
    const int rankBase = color == 0 ? 112 : 0;
    for (int side = 0; side < 2; ++side) {
      if (rights.file[color][side])
        squares.rook[color][side] = static_cast<std::int8_t>(rankBase + *rights.file[color][side]);
    }
  }
  // A setup with fewer than three fields gets no rights. Castling runs the Chess960 way when
  // chess960 is asked for or when isClassicalCastling rejects the cells and rights.
  const bool withRights = setup.fieldCount >= 3;
  const bool fischer = withRights && (chess960 || !isClassicalCastling(setup.cells, rights));
  position.setUp(setup, withRights ? squares : Rights{}, fischer);
  return position;
}

std::variant<Position, FenError> Position::fromFen(std::string_view fen, PositionOptions options) {
  // A read error comes back as the FenError alternative, and screening is skipped only when the
  // options ask for it.
  auto read = readFen(
      fen, FenReadOptions{
               .screen = !options.skipValidation, .completeFields = true, .castling = CastlingLetters::Any});
  if (auto* error = std::get_if<FenError>(&read)) return std::move(*error);
  return fromSetup(std::get<Setup>(read), options.chess960);
}

// Expects a FEN that reads; if readFen returns a FenError, std::get throws
// std::bad_variant_access.
Position Position::fromWrittenFen(std::string_view fen, bool chess960) {
  const auto read = readFen(fen, FenReadOptions{.screen = false, .completeFields = true});
  return fromSetup(std::get<Setup>(read), chess960);
}

// Converts rook squares back to files, and a right held as -1 stays unset.
CastlingRights Position::rightsByFile() const {
  CastlingRights out;
  for (int color = 0; color < 2; ++color) {
    for (int side = 0; side < 2; ++side) {
      if (rights_.rook[color][side] >= 0) out.file[color][side] = fileOf(rights_.rook[color][side]);
    }
  }
  return out;
}

std::optional<CastlingRights> Position::rights960() const {
  if (!castling960_) return std::nullopt;
  return rightsByFile();
}

// Leaves the history_ storage, castleMask_ and hash_ as they are; setUp recomputes the mask and
// the hash right after, through refreshCastling and computeHash.
void Position::clear() {
  checkKnown_ = false;
  board_.fill(0);
  turn_ = Color::White;
  kings_ = {-1, -1};
  rights_ = Rights{};
  castling960_ = false;
  epSquare_ = -1;
  halfMoves_ = 0;
  moveNumber_ = 1;
  historyLength_ = 0;
  positionCount_.clear();
}

// Builds the mask of live rights and, for each cell, the bits to keep when a move touches that
// cell. A right's rook cell keeps every bit but that right's, so a white kingside rook on 119 gets
// castleKeep_[119] = 0b1110, and moving or capturing it drops the right.
void Position::refreshCastling() {
  castleMask_ = 0;
  castleKeep_.fill(0b1111);
  for (int color = 0; color < 2; ++color) {
    for (int side = 0; side < 2; ++side) {
      const int rook = rights_.rook[color][side];
      if (rook < 0) continue;
      castleMask_ |= castleBit(color, side);
      castleKeep_[rook] &= static_cast<std::uint8_t>(~castleBit(color, side));
    }
  }
}

void Position::setUp(const Setup& setup, const Rights& rights, bool castling960) {
  clear();
  // Cell i goes to row i/8 and file i%8, so cell 60 lands on 7*16+4 = 116 (e1); lowercase letters
  // are black.
  for (int i = 0; i < 64; ++i) {
    const PieceType type = pieceTypeFromLetter(setup.cells[i]);
    if (type == kNoPiece) continue;
    const Color color = setup.cells[i] >= 'a' ? Color::Black : Color::White;
    const int sq = (i / 8) * 16 + i % 8;
    setCell(sq, pieceCode(type, color));
    // Only the first king found of each colour is tracked.
    if (type == kKing && kings_[colorIndex(color)] < 0)
      kings_[colorIndex(color)] = static_cast<std::int8_t>(sq);
  }
  turn_ = setup.turn;
  rights_ = rights;
  castling960_ = castling960;
  if (setup.epSquare) epSquare_ = static_cast<std::int8_t>(*setup.epSquare);
  halfMoves_ = setup.halfMoves;
  moveNumber_ = setup.moveNumber;
  // Order matters here: computeHash reads the castleMask_ that refreshCastling sets, and
  // countCurrent runs on the finished hash.
  refreshCastling();
  hash_ = computeHash();
  countCurrent();
}

// A scratch copy for checkSign and perft: it copies the board and state but not history_ or
// positionCount_, so moves made on it never touch this position's records.
Position Position::withoutHistory() const {
  Position copy{Empty{}};
  copy.board_ = board_;
  copy.chess960_ = chess960_;
  copy.castling960_ = castling960_;
  copy.turn_ = turn_;
  copy.kings_ = kings_;
  copy.rights_ = rights_;
  copy.castleMask_ = castleMask_;
  copy.castleKeep_ = castleKeep_;
  copy.epSquare_ = epSquare_;
  copy.halfMoves_ = halfMoves_;
  copy.moveNumber_ = moveNumber_;
  copy.hash_ = hash_;
  copy.checkKnown_ = checkKnown_;
  copy.checkValue_ = checkValue_;
  return copy;
}

// A full recomputation, which makeMove matches by XORing only what changes. The en passant key is
// included whenever epSquare_ is set, and makeMove sets it only when an enemy pawn stands beside
// the pawn that double-stepped.
std::uint64_t Position::computeHash() const {
  std::uint64_t h = 0;
  for (int sq = 0; sq < 128; ++sq) {
    if (onBoard(sq) && board_[sq]) h ^= pieceKey(board_[sq], sq);
  }
  if (epSquare_ >= 0) h ^= kZobrist.enPassant[fileOf(epSquare_)];
  h ^= kZobrist.castling[castleMask_];
  if (turn_ == Color::Black) h ^= kZobrist.side;
  return h;
}

// ---- Move generation ----

void Position::generatePseudo(MoveList& out, int onlySquare, PieceType onlyType) const {
  // Pushes pseudo-legal moves of the side to move onto out without clearing it: every piece, or
  // only the one on onlySquare, and optionally only of onlyType. Moves may leave the king in
  // check, so callers filter them with isLegal.
  const Color us = turn_;
  const Color them = opposite(us);
  const std::uint8_t usIndex = static_cast<std::uint8_t>(colorIndex(us));

  // For moves that do not promote, promotion is kNoPiece and rookFrom is 0.
  auto add = [&](int from, int to, PieceType piece, std::uint8_t captured, unsigned flags) {
    out.push(Move{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                  static_cast<std::uint8_t>(piece), captured, kNoPiece, static_cast<std::uint8_t>(flags),
                  usIndex, 0});
  };
  auto addPawn = [&](int from, int to, std::uint8_t captured, unsigned flags) {
    // A pawn reaching row 0 or 7 yields four moves, knight through queen, each with kPromotion
    // added to its capture or normal flag.
    if (rankIndexOf(to) == 0 || rankIndexOf(to) == 7) {
      for (PieceType promo : {kKnight, kBishop, kRook, kQueen}) {
        out.push(Move{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to), kPawn, captured,
                      static_cast<std::uint8_t>(promo), static_cast<std::uint8_t>(flags | kPromotion),
                      usIndex, 0});
      }
    } else {
      add(from, to, kPawn, captured, flags);
    }
  };
  auto generateFrom = [&](int from) {
    const PieceType type = typeOf(board_[from]);
    if (onlyType != kNoPiece && type != onlyType) return;
    if (type == kPawn) {
      const int step = pawnStep(us);
      const int one = from + step;
      // A double step is tried only when the single step is free and the pawn stands on its start
      // row: white e2 (100) goes to e3 (84), then e4 (68).
      if (onBoard(one) && one >= 0 && board_[one] == 0) {
        addPawn(from, one, kNoPiece, kNormal);
        const int startRank = us == Color::White ? 6 : 1;
        const int two = one + step;
        if (rankIndexOf(from) == startRank && board_[two] == 0) add(from, two, kPawn, kNoPiece, kBigPawn);
      }
      const int first = us == Color::White ? -17 : 17;
      for (int d : {first, us == Color::White ? -15 : 15}) {
        const int to = from + d;
        if (to < 0 || !onBoard(to)) continue;
        const std::uint8_t target = board_[to];
        if (target != 0 && colorOf(target) == them) {
          addPawn(from, to, typeOf(target), kCapture);
        } else if (target == 0 && to == epSquare_ && board_[to - step] == pieceCode(kPawn, them)) {
          add(from, to, kPawn, kPawn, kEpCapture);
        }
      }
      return;
    }
    // Sliders run in each direction until a piece blocks, taking it if it belongs to the enemy;
    // knights and kings stop after one step.
    auto walk = [&](auto steps, bool slide) {
      for (int d : steps) {
        for (int to = from + d; to >= 0 && onBoard(to); to += d) {
          const std::uint8_t target = board_[to];
          if (target == 0) {
            add(from, to, type, kNoPiece, kNormal);
          } else {
            if (colorOf(target) == them) add(from, to, type, typeOf(target), kCapture);
            break;
          }
          if (!slide) break;
        }
      }
    };
    switch (type) {
      case kKnight:
        walk(kKnightSteps, false);
        break;
      case kBishop:
        walk(kBishopSteps, true);
        break;
      case kRook:
        walk(kRookSteps, true);
        break;
      case kQueen:
        // The queen slides along all eight king directions.
        walk(kKingSteps, true);
        break;
      case kKing:
        walk(kKingSteps, false);
        break;
      default:
        break;
    }
  };

  if (onlySquare >= 0) {
    // An empty square or an enemy piece on onlySquare gives no piece moves.
    if (onBoard(onlySquare) && board_[onlySquare] && colorOf(board_[onlySquare]) == us)
      generateFrom(onlySquare);
  } else {
    for (int sq = 0; sq < 120; ++sq) {
      // Past file h the index has bit 3 set; adding 7 plus the loop's increment jumps to the next
      // row, so 8 becomes 16. The loop ends at 120, just after h1 at 119.
      if (sq & 0x88) {
        sq += 7;
        continue;
      }
      const std::uint8_t code = board_[sq];
      // code >> 3 is the colour bit of the cell code.
      if (code != 0 && (code >> 3) == usIndex) generateFrom(sq);
    }
  }
  const int king = kings_[usIndex];
  // Castles belong to the king, so they are added only when both filters admit the king's square
  // and type.
  if ((onlyType == kNoPiece || onlyType == kKing) && (onlySquare < 0 || onlySquare == king)) {
    generateCastles(out, us);
  }
}

// Works backwards from target: it looks at each square a wanted piece could come from and pushes
// the moves of our pieces found there, so that playText tests only the moves onto a SAN's target.
// Nothing is pushed for a target below zero, off the board or holding our own piece, and castles
// are never produced.
void Position::pseudoMovesTo(MoveList& out, int target, PieceType onlyType) const {
  if (target < 0 || !onBoard(target)) return;
  const Color us = turn_;
  const Color them = opposite(us);
  const std::uint8_t usIndex = static_cast<std::uint8_t>(colorIndex(us));
  const std::uint8_t targetCode = board_[target];
  if (targetCode != 0 && colorOf(targetCode) == us) return;
  // The capture-or-normal flag and captured type are shared by every move onto this target except
  // en passant.
  const std::uint8_t captured = targetCode ? typeOf(targetCode) : kNoPiece;
  const std::uint8_t flags = targetCode ? kCapture : kNormal;
  auto wants = [&](PieceType type) { return onlyType == kNoPiece || onlyType == type; };
  auto valid = [](int sq) { return sq >= 0 && onBoard(sq); };
  auto push = [&](int from, PieceType piece, std::uint8_t capturedType, unsigned moveFlags,
                  PieceType promotion) {
    out.push(Move{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(target),
                  static_cast<std::uint8_t>(piece), capturedType, static_cast<std::uint8_t>(promotion),
                  static_cast<std::uint8_t>(moveFlags), usIndex, 0});
  };
  auto pushPawn = [&](int from, std::uint8_t capturedType, unsigned moveFlags) {
    if (rankIndexOf(target) == 0 || rankIndexOf(target) == 7) {
      for (PieceType promo : {kKnight, kBishop, kRook, kQueen})
        push(from, kPawn, capturedType, moveFlags | kPromotion, promo);
    } else {
      push(from, kPawn, capturedType, moveFlags, kNoPiece);
    }
  };

  if (wants(kPawn)) {
    const std::uint8_t ourPawn = pieceCode(kPawn, us);
    const int step = pawnStep(us);
    const int captureSteps[2] = {us == Color::White ? -17 : 17, us == Color::White ? -15 : 15};
    // Pawns move straight only onto an empty target, and diagonally only onto an enemy piece or
    // the en passant square.
    if (targetCode == 0) {
      const int one = target - step;
      // Our pawn one row behind the target makes a single step; if that cell is empty, our pawn
      // two rows behind on its start row makes a double step.
      if (valid(one) && board_[one] == ourPawn) {
        pushPawn(one, kNoPiece, kNormal);
      } else if (valid(one) && board_[one] == 0) {
        const int two = one - step;
        const int startRank = us == Color::White ? 6 : 1;
        if (valid(two) && rankIndexOf(two) == startRank && board_[two] == ourPawn)
          push(two, kPawn, kNoPiece, kBigPawn, kNoPiece);
      }
      // epSquare_ is -1 when unset, so it never equals a valid target.
      if (target == epSquare_ && board_[target - step] == pieceCode(kPawn, them)) {
        for (int d : captureSteps) {
          const int from = target - d;
          if (valid(from) && board_[from] == ourPawn) push(from, kPawn, kPawn, kEpCapture, kNoPiece);
        }
      }
    } else {
      for (int d : captureSteps) {
        const int from = target - d;
        if (valid(from) && board_[from] == ourPawn) pushPawn(from, captured, kCapture);
      }
    }
  }
  if (wants(kKnight)) {
    const std::uint8_t knight = pieceCode(kKnight, us);
    for (int d : kKnightSteps) {
      const int from = target - d;
      if (valid(from) && board_[from] == knight) push(from, kKnight, captured, flags, kNoPiece);
    }
  }
  if (wants(kKing)) {
    const std::uint8_t king = pieceCode(kKing, us);
    for (int d : kKingSteps) {
      const int from = target - d;
      if (valid(from) && board_[from] == king) push(from, kKing, captured, flags, kNoPiece);
    }
  }
  if (wants(kBishop) || wants(kRook) || wants(kQueen)) {
    // Slides outward from the target in the eight directions; the first piece met is the only one
    // that can reach it. That piece counts if it is ours and moves that way: a bishop or queen
    // diagonally, a rook or queen straight.
    for (int d : kKingSteps) {
      const bool diagonal = geometry::isDiagonalStep(d);
      for (int from = target + d; valid(from); from += d) {
        const std::uint8_t code = board_[from];
        if (code == 0) continue;
        if (colorOf(code) == us) {
          const PieceType type = typeOf(code);
          if ((type == kQueen || type == (diagonal ? kBishop : kRook)) && wants(type)) {
            push(from, type, captured, flags, kNoPiece);
          }
        }
        break;
      }
    }
  }
}

void Position::generateCastles(MoveList& out, Color us) const {
  const int usIndex = colorIndex(us);
  const int king = kings_[usIndex];
  // The king must stand on its back rank, and on file e unless castling is the Chess960 kind; a
  // king currently attacked cannot castle.
  if (king < 0 || rankIndexOf(king) != backRankIndex(us)) return;
  if (!castling960_ && fileOf(king) != 4) return;
  if (rights_.rook[usIndex][0] < 0 && rights_.rook[usIndex][1] < 0) return;
  const Color them = opposite(us);
  if (attackedOn(board_, king, them)) return;
  const int rankBase = backRankIndex(us) * 16;
  const std::uint8_t rookCode = pieceCode(kRook, us);
  for (int side = 0; side < 2; ++side) {
    const int rook = rights_.rook[usIndex][side];
    // A recorded right counts only while our rook still stands on that square of the back rank.
    if (rook < 0 || board_[rook] != rookCode || rankIndexOf(rook) != backRankIndex(us)) continue;
    // The targets are fixed whatever the start: kingside puts the king on g and the rook on f,
    // queenside the king on c and the rook on d.
    const int kingTarget = rankBase + (side == 0 ? 6 : 2);
    const int rookTarget = rankBase + (side == 0 ? 5 : 3);
    // Every cell between the outermost of king, rook and both targets must be empty apart from the
    // king and that rook. With king b1 and rook a1 castling queenside, that is files 0 to 3, so c1
    // and d1 must be empty.
    const int lo =
        std::min(std::min(fileOf(king), fileOf(rook)), std::min(fileOf(kingTarget), fileOf(rookTarget)));
    const int hi =
        std::max(std::max(fileOf(king), fileOf(rook)), std::max(fileOf(kingTarget), fileOf(rookTarget)));
    bool clear = true;
    for (int f = lo; f <= hi && clear; ++f) {
      const int sq = rankBase + f;
      if (sq != king && sq != rook && board_[sq] != 0) clear = false;
    }
    if (!clear) continue;
    // Each cell the king crosses, its target included, must be unattacked, since its start was
    // checked above; a king already on its target needs no further test.
    const int step = kingTarget > king ? 1 : -1;
    bool safe = true;
    for (int sq = king; safe; sq += step) {
      if (sq != king && attackedOn(board_, sq, them)) safe = false;
      if (sq == kingTarget) break;
    }
    if (!safe) continue;
    // The move carries the king's target in to and the rook's square in rookFrom, the two cells
    // makeMove and isLegal move pieces between.
    out.push(Move{static_cast<std::uint8_t>(king), static_cast<std::uint8_t>(kingTarget), kKing, kNoPiece,
                  kNoPiece, static_cast<std::uint8_t>(side == 0 ? kKingsideCastle : kQueensideCastle),
                  static_cast<std::uint8_t>(usIndex), static_cast<std::uint8_t>(rook)});
  }
}

// Called after makeMove(m): whether the side now to move is in check. Only the moved piece and a
// line opened through its origin can give check, except after castling and en passant.
bool Position::checkAfter(const Move& m) const {
  // turn_ is already the defender's side at this point.
  const int king = kings_[colorIndex(turn_)];
  if (king < 0) return false;
  const Color mover = opposite(turn_);
  // Castling and en passant move or remove a second piece, so they get a full attack test.
  if (m.flags & (kKingsideCastle | kQueensideCastle | kEpCapture)) return attackedOn(board_, king, mover);
  // A promotion gives check as its new piece.
  const PieceType type = m.promotion ? static_cast<PieceType>(m.promotion) : static_cast<PieceType>(m.piece);
  // The offset 119 turns a square difference, which ranges from -119 to 119, into a valid index
  // for the geometry tables.
  const int diff = king - m.to + 119;
  switch (type) {
    case kPawn:
      // A white pawn attacks one row up, where king - to is -17 or -15.
      if (king - m.to == (mover == Color::White ? -17 : 17) ||
          king - m.to == (mover == Color::White ? -15 : 15)) {
        return true;
      }
      break;
    case kKnight:
      if (geometry::kSteps.knight[diff]) return true;
      break;
    case kKing:
      break;
    default: {
      const int step = kLines.step[diff];
      // A slider gives check when the king lies on one of its lines and every cell from the
      // landing square to the king is empty.
      if (step != 0 && (type == kQueen || type == (geometry::isDiagonalStep(step) ? kBishop : kRook))) {
        int sq = m.to + step;
        while (sq != king && board_[sq] == 0) sq += step;
        if (sq == king) return true;
      }
    }
  }
  // Discovered check: the only line a move can open runs from the king through the vacated origin,
  // and the first piece along it gives check if it is the mover's slider for that direction.
  const int step = kLines.step[m.from - king + 119];
  if (step == 0) return false;
  for (int sq = king + step; sq >= 0 && onBoard(sq); sq += step) {
    const std::uint8_t code = board_[sq];
    if (code == 0) continue;
    if (colorOf(code) != mover) return false;
    const PieceType attacker = typeOf(code);
    return attacker == kQueen || attacker == (geometry::isDiagonalStep(step) ? kBishop : kRook);
  }
  return false;
}

// Whether a pseudo-legal move of the side to move keeps its king safe, worked out without playing it.
bool Position::isLegal(const Move& m, bool wasInCheck) const {
  // King moves, castling included, en passant and replies to check are tested on a copied board
  // with the move applied; the square tested is the landing square for king moves and the king's
  // square otherwise.
  const Color us = m.side();
  const int king = kings_[m.color];
  // With no king of the mover on the board, every move passes.
  if (king < 0) return true;
  if (wasInCheck || m.piece == kKing || (m.flags & kEpCapture)) {
    std::array<std::uint8_t, 128> after = board_;
    if (m.isCastle()) {
      // Both origins are cleared before placing, so a Chess960 king that lands on its own rook's
      // cell still ends up on the copied board.
      const int rookTarget = (m.to & 0x70) + ((m.flags & kKingsideCastle) ? 5 : 3);
      after[m.from] = 0;
      after[m.rookFrom] = 0;
      after[m.to] = pieceCode(kKing, us);
      after[rookTarget] = pieceCode(kRook, us);
    } else {
      // En passant removes the pawn behind the target, which can open a rank to the king; that is
      // why it goes through the copied board.
      if (m.flags & kEpCapture) after[m.to - pawnStep(us)] = 0;
      after[m.to] = m.promotion ? pieceCode(m.promotionType(), us) : board_[m.from];
      after[m.from] = 0;
    }
    return !attackedOn(after, m.piece == kKing ? m.to : king, opposite(us));
  }
  // Outside check, a move by anything but the king (and not en passant) can only expose the king
  // along the line through its origin; a piece that lands on that line still shields it.
  const int step = kLines.step[m.from - king + 119];
  if (step == 0) return true;
  const Color them = opposite(us);
  for (int sq = king + step; sq >= 0 && onBoard(sq); sq += step) {
    if (sq == m.to) return true;
    const std::uint8_t code = sq == m.from ? 0 : board_[sq];
    if (code == 0) continue;
    if (colorOf(code) != them) return true;
    const PieceType type = typeOf(code);
    return !(type == kQueen || type == (geometry::isDiagonalStep(step) ? kBishop : kRook));
  }
  return true;
}

// Replaces out with the legal moves for the same filters as generatePseudo, and reads the check
// state once for all of them.
void Position::legalMoves(MoveList& out, int onlySquare, PieceType onlyType) const {
  MoveList pseudo;
  generatePseudo(pseudo, onlySquare, onlyType);
  const bool check = inCheck();
  out.clear();
  for (const Move& m : pseudo) {
    if (isLegal(m, check)) out.push(m);
  }
}

bool Position::hasLegalMove() const {
  // Returns as soon as any legal move is found.
  const bool check = inCheck();
  auto anyLegal = [&](const MoveList& moves) {
    for (const Move& m : moves) {
      if (isLegal(m, check)) return true;
    }
    return false;
  };
  // In check most moves fail; a king step is the likeliest escape, so try those first.
  const int king = kings_[colorIndex(turn_)];
  MoveList moves;
  if (check && king >= 0) {
    generatePseudo(moves, king, kKing);
    if (anyLegal(moves)) return true;
    moves.clear();
  }
  generatePseudo(moves, -1, kNoPiece);
  return anyLegal(moves);
}

// ---- Making and taking back ----

void Position::makeMove(const Move& m) {
  // The cached check answer belongs to the position before the move.
  checkKnown_ = false;
  // History entries are reused: the vector grows only when the line goes deeper than any before,
  // and historyAllocated_ records how many entries exist.
  if (historyLength_ == historyAllocated_) {
    history_.emplace_back();
    historyAllocated_ = history_.size();
  }
  HistoryEntry& entry = history_[historyLength_++];
  // Everything unmakeMove cannot rebuild from the move itself is saved before any change: rights,
  // mask, en passant square, kings, clocks and hash.
  entry.move = m;
  entry.rights = rights_;
  entry.castleMask = castleMask_;
  entry.epSquare = epSquare_;
  entry.kings = kings_;
  entry.halfMoves = halfMoves_;
  entry.moveNumber = moveNumber_;
  entry.hash = hash_;
  const Color us = static_cast<Color>(m.color);
  const Color them = opposite(us);
  std::uint64_t h = hash_;
  // The old en passant key leaves the hash now, and any new one goes in at the end.
  if (epSquare_ >= 0) h ^= kZobrist.enPassant[fileOf(epSquare_)];

  if (m.flags & (kKingsideCastle | kQueensideCastle)) {
    const std::uint8_t king = board_[m.from];
    const std::uint8_t rook = board_[m.rookFrom];
    const int rookTarget = (m.to & 0x70) + ((m.flags & kKingsideCastle) ? 5 : 3);
    // Both origins are cleared before either piece is placed. Chess960 castles where the king
    // lands on the rook's cell or stays where it is therefore still leave king and rook on their
    // targets.
    h ^= pieceKey(king, m.from) ^ pieceKey(rook, m.rookFrom) ^ pieceKey(king, m.to) ^
         pieceKey(rook, rookTarget);
    clearCell(m.from);
    clearCell(m.rookFrom);
    setCell(m.to, king);
    setCell(rookTarget, rook);
  } else {
    const std::uint8_t moving = board_[m.from];
    if (m.flags & kEpCapture) {
      // The pawn taken en passant stands one row behind the target as the mover sees it, so white
      // capturing onto d6 removes the pawn on d5.
      const int victim = m.to - pawnStep(us);
      h ^= pieceKey(board_[victim], victim);
      clearCell(victim);
    } else if (m.captured) {
      h ^= pieceKey(board_[m.to], m.to);
      clearCell(m.to);
    }
    // A promoting pawn leaves its origin and its new piece enters the target, on the board and in
    // the hash alike.
    const std::uint8_t placed = m.promotion ? pieceCode(static_cast<PieceType>(m.promotion), us) : moving;
    h ^= pieceKey(moving, m.from) ^ pieceKey(placed, m.to);
    clearCell(m.from);
    setCell(m.to, placed);
  }

  const int usIndex = colorIndex(us);
  if (m.piece == kKing) kings_[usIndex] = static_cast<std::int8_t>(m.to);
  // Rights drop when a move starts or ends on a right's rook cell, and both of a side's rights
  // drop when its king moves. The hash swaps the mask keys, and each cleared right loses its rook
  // square.
  if (castleMask_) {
    std::uint8_t mask = castleMask_ & castleKeep_[m.from] & castleKeep_[m.to];
    if (m.piece == kKing) mask &= static_cast<std::uint8_t>(~colorCastleBits(usIndex));
    if (mask != castleMask_) {
      h ^= kZobrist.castling[castleMask_] ^ kZobrist.castling[mask];
      for (int bit = 0; bit < 4; ++bit) {
        if (!(mask & (1 << bit))) rights_.rook[bit >> 1][bit & 1] = -1;
      }
      castleMask_ = mask;
    }
  }
  epSquare_ = -1;
  // An en passant square is recorded only when an enemy pawn stands beside the landing square:
  // e2-e4 with a black pawn on d4 sets e3, and without that pawn sets nothing.
  if (m.flags & kBigPawn) {
    const std::uint8_t enemyPawn = pieceCode(kPawn, them);
    const int left = m.to - 1;
    const int right = m.to + 1;
    if ((onBoard(left) && board_[left] == enemyPawn) || (onBoard(right) && board_[right] == enemyPawn)) {
      epSquare_ = static_cast<std::int8_t>(m.to - pawnStep(us));
    }
  }
  // The fifty-move clock restarts on every pawn move and every capture.
  if (m.piece == kPawn || (m.flags & (kCapture | kEpCapture))) {
    halfMoves_ = 0;
  } else {
    ++halfMoves_;
  }
  // The move number advances after black's move.
  if (us == Color::Black) ++moveNumber_;
  turn_ = them;
  h ^= kZobrist.side;
  if (epSquare_ >= 0) h ^= kZobrist.enPassant[fileOf(epSquare_)];
  hash_ = h;
}

// Rebuilds the board from the last entry's move and restores all other state from that entry.
// Expects a non-empty history, which unplay checks, and leaves repetition counts alone.
void Position::unmakeMove() {
  checkKnown_ = false;
  const HistoryEntry& entry = history_[--historyLength_];
  const Move& m = entry.move;
  const Color us = static_cast<Color>(m.color);
  const Color them = opposite(us);
  if (m.flags & (kKingsideCastle | kQueensideCastle)) {
    const int rookTarget = (m.to & 0x70) + ((m.flags & kKingsideCastle) ? 5 : 3);
    // Clearing both targets first mirrors makeMove, so overlapping Chess960 castling cells come
    // back right.
    clearCell(m.to);
    clearCell(rookTarget);
    setCell(m.from, pieceCode(kKing, us));
    setCell(m.rookFrom, pieceCode(kRook, us));
  } else {
    clearCell(m.to);
    // For a promotion m.piece is the pawn, so the pawn returns and the promoted piece goes with
    // the cleared target.
    setCell(m.from, pieceCode(static_cast<PieceType>(m.piece), us));
    if (m.flags & kEpCapture) {
      setCell(m.to - pawnStep(us), pieceCode(kPawn, them));
    } else if (m.captured) {
      setCell(m.to, pieceCode(static_cast<PieceType>(m.captured), them));
    }
  }
  rights_ = entry.rights;
  castleMask_ = entry.castleMask;
  epSquare_ = entry.epSquare;
  kings_ = entry.kings;
  halfMoves_ = entry.halfMoves;
  moveNumber_ = entry.moveNumber;
  hash_ = entry.hash;
  turn_ = us;
}

// The recorded way to move: makeMove followed by countCurrent, which unplay undoes with
// uncountCurrent.
void Position::play(const Move& m) {
  makeMove(m);
  countCurrent();
}

// Caches the check answer, so a following inCheck, such as the one inside hasLegalMove in
// playWithSan, costs nothing.
bool Position::playGivingCheck(const Move& m) {
  play(m);
  checkValue_ = checkAfter(m);
  checkKnown_ = true;
  return checkValue_;
}

// Plays on a scratch copy so that this position keeps its history and counts, and returns 0, '+'
// or '#'.
char Position::checkSign(const Move& m) const {
  Position after = withoutHistory();
  after.makeMove(m);
  if (!after.inCheck()) return 0;
  return after.hasLegalMove() ? '+' : '#';
}

bool Position::unplay() {
  // Uncounting comes first because it is keyed by the current hash, which unmakeMove replaces.
  if (historyLength_ == 0) return false;
  uncountCurrent();
  unmakeMove();
  return true;
}

void Position::uncountCurrent() {
  positionCount_.remove(hash_);
}

// ---- Perft ----

std::uint64_t Position::perftRecursive(int depth) {
  // Counts leaf nodes by making and unmaking moves on this scratch position; at depth 1 or less
  // each legal move counts as one leaf.
  MoveList pseudo;
  generatePseudo(pseudo, -1, kNoPiece);
  const bool check = inCheck();
  std::uint64_t nodes = 0;
  for (const Move& m : pseudo) {
    if (!isLegal(m, check)) continue;
    makeMove(m);
    nodes += depth <= 1 ? 1 : perftRecursive(depth - 1);
    unmakeMove();
  }
  return nodes;
}

std::uint64_t Position::perft(int depth) const {
  // Depth 0 or below is the single root node; the search runs on a history-free copy so the method
  // can stay const.
  if (depth <= 0) return 1;
  Position scratch = withoutHistory();
  return scratch.perftRecursive(depth);
}

std::vector<std::pair<std::string, std::uint64_t>> Position::perftDivide(int depth) const {
  std::vector<std::pair<std::string, std::uint64_t>> result;
  // Gives, for each legal root move, its UCI text and the leaves below it; the list is empty for
  // depth 0 or below.
  if (depth <= 0) return result;
  MoveList legal;
  legalMoves(legal);
  Position scratch = withoutHistory();
  for (const Move& m : legal) {
    scratch.makeMove(m);
    result.emplace_back(uciText(m, castling960_), depth == 1 ? 1 : scratch.perftRecursive(depth - 1));
    scratch.unmakeMove();
  }
  return result;
}

// ---- Queries ----

bool Position::inCheck() const {
  // The cache set by playGivingCheck is cleared by makeMove and unmakeMove; otherwise the king's
  // square is tested directly, and a side without a king is never in check.
  if (checkKnown_) return checkValue_;
  const int king = kings_[colorIndex(turn_)];
  return king >= 0 && attackedOn(board_, king, opposite(turn_));
}

std::optional<Piece> Position::pieceAt(int square) const {
  if (square < 0 || !onBoard(square) || board_[square] == 0) return std::nullopt;
  return Piece{typeOf(board_[square]), colorOf(board_[square])};
}

std::optional<int> Position::kingSquare(Color color) const {
  const int king = kings_[colorIndex(color)];
  if (king < 0) return std::nullopt;
  return king;
}

bool Position::isAttacked(int square, Color by) const {
  return square >= 0 && onBoard(square) && attackedOn(board_, square, by);
}

std::optional<Move> Position::lastMove() const {
  if (historyLength_ == 0) return std::nullopt;
  return history_[historyLength_ - 1].move;
}

// Counts all pieces, kings included. It is a draw with two pieces in all, or three when the one
// non-king piece is a bishop or knight. It is also a draw when, beside two kings, there are only
// bishops, all on one square colour. Example: a king and bishop each, both bishops on dark
// squares, gives pieces 4, bishops 2 and lightBishops 0, a draw; bishops on opposite colours give
// lightBishops 1 and play goes on.
bool Position::isInsufficientMaterial() const {
  int pieces = 0;
  int bishops = 0;
  int lightBishops = 0;
  int others = 0;  // neither king nor bishop
  PieceType lastNonKing = kNoPiece;
  for (int sq = 0; sq < 128; ++sq) {
    if (!onBoard(sq) || !board_[sq]) continue;
    ++pieces;
    const PieceType type = typeOf(board_[sq]);
    if (type == kKing) continue;
    lastNonKing = type;
    if (type == kBishop) {
      ++bishops;
      if ((fileOf(sq) + rankIndexOf(sq)) % 2 == 0) ++lightBishops;
    } else {
      ++others;
    }
  }
  if (pieces == 2) return true;
  if (pieces == 3 && (lastNonKing == kBishop || lastNonKing == kKnight)) return true;
  return others == 0 && bishops == pieces - 2 && (lightBishops == 0 || lightBishops == bishops);
}

bool Position::isThreefoldRepetition() const {
  // positionCount_ changes only through countCurrent and uncountCurrent, called by setUp, play and
  // unplay, and through clear; makeMove on its own adds nothing.
  return positionCount_.count(hash_) >= 3;
}

// ---- FEN ----

int Position::writePlacement(char* out) const {
  // Letters by cell code, the same layout pieceCode produces; codes 0, 7, 8 and 15 never occur on
  // the board.
  static constexpr char kLetters[16] = {0, 'P', 'N', 'B', 'R', 'Q', 'K', 0,
                                        0, 'p', 'n', 'b', 'r', 'q', 'k', 0};
  int n = 0;
  for (int r = 0; r < 8; ++r) {
    const std::uint8_t* rank = board_.data() + r * 16;
    std::uint64_t cells;
    // The eight cells of a row are read as one 64-bit word and compared with the word cached for
    // that rank.
    std::memcpy(&cells, rank, sizeof cells);
    RankText& text = rankTexts_[r];
    // A move changes one or two ranks; the others are written as they were last time.
    if (!text.valid || text.cells != cells) {
      // Cell codes are below 0x10, so adding 0x7f to a byte sets its top bit exactly when it is occupied.
      std::uint64_t occupied = (cells + 0x7f7f7f7f7f7f7f7fULL) & 0x8080808080808080ULL;
      int length = 0;
      int file = 0;
      while (occupied) {
        // The lowest set top bit gives the next occupied file, and a gap before it is written as a
        // digit. A rank with pieces on files 0, 4 and 7 writes 'r', then '3' and 'k', then '2' and
        // 'r', with no trailing digit because file reaches 8.
        const int next = std::countr_zero(occupied) >> 3;
        if (next > file) text.chars[length++] = static_cast<char>('0' + next - file);
        text.chars[length++] = kLetters[rank[next]];
        file = next + 1;
        occupied &= occupied - 1;
      }
      if (file < 8) text.chars[length++] = static_cast<char>('0' + 8 - file);
      text.cells = cells;
      text.length = static_cast<std::uint8_t>(length);
      text.valid = true;
    }
    std::memcpy(out + n, text.chars.data(), 8);  // out has room for the full eight
    n += text.length;
    out[n++] = '/';
  }
  // Drops the last '/'.
  return n - 1;
}

int Position::writeCastlingField(char* out) const {
  // With no live right the field is '-'. Otherwise the shared writer gets the files and a test of
  // whether that colour's rook stands on that back-rank file.
  if (castleMask_ == 0) {
    out[0] = '-';
    return 1;
  }
  return chess::writeCastlingField(out, rightsByFile(), castling960_, [&](int color, int file) {
    return board_[(color == 0 ? 112 : 0) + file] == pieceCode(kRook, static_cast<Color>(color));
  });
}

// Whether a pawn of the side to move can take en passant without exposing its own king.
bool Position::epCaptureLegal() const {
  // The FEN names the en passant square only when a capture there is legal, so a pinned capturing
  // pawn gives '-'; epSquare_ and the hash keep the square either way.
  if (epSquare_ < 0) return false;
  const Color us = turn_;
  const int doubleStepped = epSquare_ - pawnStep(us);
  if (board_[doubleStepped] != pieceCode(kPawn, opposite(us)) || board_[epSquare_] != 0) return false;
  const std::uint8_t ourPawn = pieceCode(kPawn, us);
  for (int from : {doubleStepped - 1, doubleStepped + 1}) {
    if (from < 0 || !onBoard(from) || board_[from] != ourPawn) continue;
    const int king = kings_[colorIndex(us)];
    if (king < 0) return true;
    // The capture is tested on a copied board with both pawns moved, because two pawns leaving one
    // rank can expose the king along it.
    std::array<std::uint8_t, 128> board = board_;
    board[from] = 0;
    board[doubleStepped] = 0;
    board[epSquare_] = ourPawn;
    if (!attackedOn(board, king, opposite(us))) return true;
  }
  return false;
}

std::string Position::fen() const {
  std::array<char, 128> out;  // at most 71 + 3 + 4 + 3 + 2 * 18 characters
  const int placementLength = writePlacement(out.data());
  std::size_t n = static_cast<std::size_t>(placementLength);
  // put drops characters past the buffer instead of writing beyond it.
  auto put = [&](char c) {
    if (n < out.size()) out[n++] = c;
  };
  put(' ');
  put(colorChar(turn_));
  put(' ');
  char castling[4];
  const int castlingLength = writeCastlingField(castling);
  for (int i = 0; i < castlingLength; ++i) put(castling[i]);
  put(' ');
  if (epCaptureLegal()) {
    put(static_cast<char>('a' + fileOf(epSquare_)));
    // Row index 0 is rank 8, so the rank digit is '8' minus the row.
    put(static_cast<char>('8' - rankIndexOf(epSquare_)));
  } else {
    put('-');
  }
  // The halfmove clock, then the move number, each written as decimal text after a space.
  for (const std::int64_t number : {halfMoves_, moveNumber_}) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    put(' ');
    for (const char* d = digits; d != end; ++d) put(*d);
  }
  return std::string(out.data(), n);
}

}  // namespace quorvel::chess
