#pragma once
// The rules position: one position of chess on a 0x88 board with the moves that led to it, legal move
// generation, FEN and the game-end predicates (SAN is in move_text.h). Queries are const; only playing and
// taking back moves changes it. A position is set up from a read FEN (`Setup`); reading text never throws, a
// refused FEN comes back as the rules' coded reason.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "chess/castling_field.h"
#include "chess/move.h"
#include "chess/repetition_counter.h"
#include "chess/setup.h"
#include "chess/types.h"

namespace quorvel::chess {

struct PositionOptions {
  // The game is Chess960: castling is played the Chess960 way whatever the rights look like.
  bool chess960 = false;
  // Trust the text (one this program wrote) and read it without checks.
  bool skipValidation = false;
};

class MoveList {
 public:
  void push(const Move& m) { moves_[size_++] = m; }
  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Move& operator[](int i) const { return moves_[i]; }
  const Move* begin() const { return moves_.data(); }
  const Move* end() const { return moves_.data() + size_; }
  void clear() { size_ = 0; }

 private:
  std::array<Move, 256> moves_;
  int size_ = 0;
};

struct Piece {
  PieceType type = kNoPiece;
  Color color = Color::White;
  bool operator==(const Piece&) const = default;
};

class Position {
 public:
  // The standard starting position.
  Position();
  // Castling rights are read by rook file: K Q k q name the outermost rook on that side, X-FEN and
  // Shredder-FEN letters a file. Without a castling field there are no rights. Rights that cannot be
  // classical ones, or a Chess960 game, make castling the Chess960 way (king onto its rook's square).
  static Position fromSetup(const Setup& setup, bool chess960 = false);
  // The position, or the rules' reason for refusing the FEN. A text of two to five fields gets the
  // missing ones ("-", "-", "0", "1").
  static std::variant<Position, FenError> fromFen(std::string_view fen, PositionOptions options = {});
  // A FEN this program wrote, read without checks: never refused.
  static Position fromWrittenFen(std::string_view fen, bool chess960 = false);

  std::string fen() const;

  Color sideToMove() const { return turn_; }
  char turn() const { return colorChar(turn_); }
  std::optional<Piece> pieceAt(int square) const;
  std::optional<int> kingSquare(Color color) const;
  bool isAttacked(int square, Color by) const;
  bool inCheck() const;
  bool isCheck() const { return inCheck(); }
  bool hasLegalMove() const;
  bool isCheckmate() const { return inCheck() && !hasLegalMove(); }
  bool isStalemate() const { return !inCheck() && !hasLegalMove(); }
  bool isInsufficientMaterial() const;
  bool isThreefoldRepetition() const;
  bool isDrawByFiftyMoves() const { return halfMoves_ >= 100; }

  std::uint64_t hash() const { return hash_; }
  std::int64_t moveNumber() const { return moveNumber_; }
  std::int64_t halfMoves() const { return halfMoves_; }
  std::size_t historySize() const { return historyLength_; }
  // The move that led here, or none at the position the game was set up from.
  std::optional<Move> lastMove() const;
  // Whether the game is Chess960 (set up so), and whether castling is played the Chess960 way (king +
  // rook squares, X-FEN rights): always in Chess960, and in a classical game set up with such rights.
  bool chess960() const { return chess960_; }
  bool castling960() const { return castling960_; }
  // The castling rights by rook file when castling is played the Chess960 way, else none.
  std::optional<CastlingRights> rights960() const;

  // Leaf count of the legal-move tree to `depth`, every leaf played.
  std::uint64_t perft(int depth) const;
  // Per root move (coordinate form) the leaf count below it, in generation order.
  std::vector<std::pair<std::string, std::uint64_t>> perftDivide(int depth) const;

  // Legal moves in generation order; optionally only those from one square and/or of one piece type.
  void legalMoves(MoveList& out, int onlySquare = -1, PieceType onlyType = kNoPiece) const;
  // Pseudo-legal moves (own king possibly left attacked), in generation order.
  void pseudoMoves(MoveList& out) const { generatePseudo(out, -1, kNoPiece); }
  // Pseudo-legal moves onto one square by one piece type (kNoPiece: any), castling excluded.
  void pseudoMovesTo(MoveList& out, int target, PieceType onlyType) const;
  // Pseudo-legal moves from one square (the king's castling moves included), and the castling moves.
  void pseudoMovesFrom(MoveList& out, int square) const { generatePseudo(out, square, kNoPiece); }
  void castleMoves(MoveList& out) const { generateCastles(out, turn_); }
  // Whether a pseudo-legal move of the side to move leaves its king safe; `wasInCheck` is `inCheck()`,
  // asked once for a whole list.
  bool isLegal(const Move& m, bool wasInCheck) const;
  // '+' when a legal move gives check, '#' when it mates, else 0.
  char checkSign(const Move& m) const;
  // Plays a legal move (history, repetition count).
  void play(const Move& m);
  // Takes back the last move played; false when there is none.
  bool unplay();

  // Plays a legal move and tells whether it gives check, as the move itself shows (cheaper than asking).
  bool playGivingCheck(const Move& m);

 private:
  struct Rights {
    // Rook square per colour and side (0 king side, 1 queen side); -1 when there is no right.
    std::array<std::array<std::int8_t, 2>, 2> rook{{{-1, -1}, {-1, -1}}};
    bool operator==(const Rights&) const = default;
  };

  // An empty board, to be set up.
  struct Empty {};
  explicit Position(Empty) {}
  // Sets up the board from a read FEN with these rights, and starts the repetition count from here.
  void setUp(const Setup& setup, const Rights& rights, bool castling960);

  struct HistoryEntry {
    Move move;
    Rights rights;
    std::uint8_t castleMask;
    std::int8_t epSquare;
    std::array<std::int8_t, 2> kings;
    std::int64_t halfMoves;
    std::int64_t moveNumber;
    std::uint64_t hash;
  };

  void clear();
  int kingSquareOf(Color c) const { return kings_[colorIndex(c)]; }
  void setCell(int sq, std::uint8_t code) { board_[sq] = code; }
  void clearCell(int sq) { board_[sq] = 0; }
  void refreshCastling();
  CastlingRights rightsByFile() const;
  std::uint64_t computeHash() const;
  int writePlacement(char* out) const;      // at most 71 characters; `out` must hold 72
  int writeCastlingField(char* out) const;  // at most 4 characters
  bool epCaptureLegal() const;
  // A copy of the board without the moves that led to it, to look one move ahead in a const query.
  Position withoutHistory() const;

  void generatePseudo(MoveList& out, int onlySquare, PieceType onlyType) const;
  void generateCastles(MoveList& out, Color us) const;
  bool checkAfter(const Move& m) const;
  void makeMove(const Move& m);
  void unmakeMove();
  std::uint64_t perftRecursive(int depth);
  void countCurrent() { positionCount_.add(hash_); }
  void uncountCurrent();

  std::array<std::uint8_t, 128> board_{};  // 0 empty, else type | color << 3
  bool chess960_ = false;
  bool castling960_ = false;
  Color turn_ = Color::White;
  std::array<std::int8_t, 2> kings_{-1, -1};
  Rights rights_;
  // bit 0 white king side, 1 white queen side, 2 black king side, 3 black queen side
  std::uint8_t castleMask_ = 0;
  std::array<std::uint8_t, 128> castleKeep_{};  // rights kept when a move leaves or enters the cell
  std::int8_t epSquare_ = -1;
  std::int64_t halfMoves_ = 0;
  std::int64_t moveNumber_ = 1;
  std::uint64_t hash_ = 0;
  std::vector<HistoryEntry> history_;  // grows only; the first historyLength_ entries are live
  std::size_t historyLength_ = 0;
  std::size_t historyAllocated_ = 0;
  RepetitionCounter positionCount_;
  // The FEN text of each rank as last written, with the cells it was written from: a cache that
  // `fen()` keeps, so the text of the ranks a move did not touch is not written again.
  struct RankText {
    std::uint64_t cells = 0;
    std::array<char, 8> chars{};
    std::uint8_t length = 0;
    bool valid = false;
  };
  mutable std::array<RankText, 8> rankTexts_{};
  // Whether the side to move is in check, when already worked out for the current position.
  bool checkKnown_ = false;
  bool checkValue_ = false;
};

}  // namespace quorvel::chess
