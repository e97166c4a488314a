#pragma once
// The rules position described in text, as the chess tests read it: moves with their squares, piece
// letters, flag letters, SAN and the FEN before and after, and queries by square name. Built on the
// position's own interface only. The chess tests live in this namespace, where `Position`,
// `Chess960Position` and `Move` name these text forms. Unlike the rules position, the text form throws
// ChessError for a refused FEN or move text, so that a test reads as a line of play.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/chess960.h"
#include "chess/chess_error.h"
#include "chess/move_text.h"
#include "chess/position.h"

namespace quorvel::chess::test_util {

struct TextMove {
  char color = 'w';      // 'w' or 'b'
  std::string from, to;  // for a Chess960 castling, `to` is the rook's square
  char piece = 'p';
  std::optional<char> captured;  // 'p' for en passant
  std::optional<char> promotion;
  std::string flags;  // n c b e p k q, in that order
  std::string san;
  std::string lan;
  std::string before, after;

  bool isCapture() const { return has('c'); }
  bool isPromotion() const { return has('p'); }
  bool isEnPassant() const { return has('e'); }
  bool isKingsideCastle() const { return has('k'); }
  bool isQueensideCastle() const { return has('q'); }
  bool isBigPawn() const { return has('b'); }

 private:
  bool has(char letter) const { return flags.find(letter) != std::string::npos; }
};

inline std::string uciOf(const TextMove& move) {
  return move.from + move.to + (move.promotion ? std::string(1, *move.promotion) : std::string());
}

struct MovesQuery {
  std::optional<std::string> square;
  std::optional<char> piece;
};

struct MoveOptions {
  bool strict = false;
};

struct BoardCell {
  std::string square;
  char type = 'p';
  char color = 'w';
};
using BoardRows = std::array<std::array<std::optional<BoardCell>, 8>, 8>;

using Chess960Options = PositionOptions;
struct LoadOptions {
  bool skipValidation = false;
};

template <class Base>
class Text : public Base {
 public:
  using Base::isAttacked;
  Text() = default;
  explicit Text(const Base& position) : Base(position) {}
  explicit Text(std::string_view fen, PositionOptions options = {}) : Base(read(fen, options)) {}

  // Sets up another position in the same variant; a refused FEN leaves this one unchanged.
  void load(std::string_view fen, LoadOptions options = {}) {
    Base::operator=(
        read(fen, PositionOptions{.chess960 = this->chess960(), .skipValidation = options.skipValidation}));
  }

  std::vector<TextMove> moves(const MovesQuery& query = {}) const {
    int square = -1;
    if (query.square) {
      const auto sq = parseSquare(*query.square);
      if (!sq) return {};
      square = *sq;
    }
    PieceType type = kNoPiece;
    if (query.piece) {
      type = pieceTypeFromLetter(*query.piece);
      if (type == kNoPiece) return {};
    }
    MoveList all;
    this->legalMoves(all);
    MoveList wanted;
    this->legalMoves(wanted, square, type);
    std::vector<TextMove> out;
    for (const chess::Move& m : wanted) out.push_back(describe(m, all));
    return out;
  }

  // Plays a SAN text (tolerant unless strict); throws ChessError "Invalid move: ..." when no legal move
  // matches, leaving the position unchanged.
  TextMove move(std::string_view san, MoveOptions options = {}) {
    MoveList legal;
    this->legalMoves(legal);
    const auto m = chess::findMove(*this, san, legal, options.strict);
    if (!m) throw ChessError("Invalid move: " + std::string(san));
    return playDescribed(*m, legal);
  }
  TextMove move(const CoordinateMove& record) {
    MoveList legal;
    this->legalMoves(legal);
    const auto m = chess::findMove(*this, record, legal);
    if (!m) throw ChessError("Invalid move: " + coordinateMoveJson(record));
    return playDescribed(*m, legal);
  }

  std::optional<TextMove> undo() {
    const auto last = this->lastMove();
    if (!last || !this->unplay()) return std::nullopt;
    MoveList legal;
    this->legalMoves(legal);
    return describe(*last, legal);
  }

  BoardRows board() const {
    BoardRows rows;
    for (int r = 0; r < 8; ++r) {
      for (int f = 0; f < 8; ++f) rows[r][f] = cell(r * 16 + f);
    }
    return rows;
  }
  std::optional<BoardCell> get(std::string_view square) const {
    const auto sq = parseSquare(square);
    return sq ? cell(*sq) : std::nullopt;
  }
  bool isAttacked(std::string_view square, char byColor) const {
    const auto sq = parseSquare(square);
    return sq && this->isAttacked(*sq, byColor == 'b' ? Color::Black : Color::White);
  }

  // The castling moves, in Chess960 castling mode only.
  std::vector<TextMove> castles() const {
    std::vector<TextMove> out;
    if (!this->castling960()) return out;
    for (TextMove& m : moves(MovesQuery{.square = std::nullopt, .piece = 'k'})) {
      if (m.isKingsideCastle() || m.isQueensideCastle()) out.push_back(std::move(m));
    }
    return out;
  }

  TextMove describe(const chess::Move& m, const MoveList& legal) const {
    static constexpr char kFlagLetters[] = "ncbepkq";
    TextMove out;
    out.color = m.color == 0 ? 'w' : 'b';
    out.from = squareName(m.from);
    out.to = targetSquareName(m, this->castling960());
    out.piece = pieceLetter(m.pieceType());
    if (m.captured) out.captured = pieceLetter(static_cast<PieceType>(m.captured));
    if (m.promotion) out.promotion = pieceLetter(m.promotionType());
    for (int bit = 0; bit < 7; ++bit) {
      if (m.flags & (1u << bit)) out.flags += kFlagLetters[bit];
    }
    out.san = chess::sanOf(*this, m, legal);
    out.lan = out.from + out.to + (out.promotion ? std::string(1, *out.promotion) : std::string());
    out.before = this->fen();
    Base after(*this);
    after.play(m);
    out.after = after.fen();
    return out;
  }

 private:
  static Base read(std::string_view fen, PositionOptions options) {
    auto result = Base::fromFen(fen, options);
    if (auto* error = std::get_if<FenError>(&result)) throw ChessError(error->message);
    return std::get<Base>(std::move(result));
  }
  TextMove playDescribed(const chess::Move& m, const MoveList& legal) {
    TextMove out = describe(m, legal);
    this->play(m);
    return out;
  }
  std::optional<BoardCell> cell(int sq) const {
    const auto piece = this->pieceAt(sq);
    if (!piece) return std::nullopt;
    return BoardCell{squareName(sq), pieceLetter(piece->type), colorChar(piece->color)};
  }
};

using Position = Text<chess::Position>;
using Chess960Position = Position;
using Move = TextMove;

}  // namespace quorvel::chess::test_util
