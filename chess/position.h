#pragma once
// The rules position: one position of chess on a 0x88 board with the moves that led to it, legal move
// generation (pseudo-legal moves filtered by making and taking back each one), FEN, SAN and the
// game-end predicates. Chess960 castling lives in Chess960Position on top of this class.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chess/chess_error.h"
#include "chess/move.h"
#include "chess/repetition_counter.h"
#include "chess/types.h"

namespace quorvel::chess {

struct LoadOptions {
  bool skipValidation = false;
};

struct MoveOptions {
  bool strict = false;  // SAN must match exactly; no tolerant reading
};

// Filters for `moves`: only the piece on one square and/or one piece type.
struct MovesQuery {
  std::optional<std::string> square;
  std::optional<char> piece;
};

struct BoardCell {
  std::string square;
  char type = 'p';
  char color = 'w';
};
using BoardRows = std::array<std::array<std::optional<BoardCell>, 8>, 8>;

// A move as the generator keeps it: eight bytes, trivially constructible so that move lists on the
// stack cost nothing to create. `InternalMove{}` is all zeros.
struct InternalMove {
  std::uint8_t from;
  std::uint8_t to;         // for castling: the king's target square
  std::uint8_t piece;      // PieceType
  std::uint8_t captured;   // PieceType or kNoPiece
  std::uint8_t promotion;  // PieceType or kNoPiece
  std::uint8_t flags;      // MoveFlag bits
  std::uint8_t color;      // 0 white, 1 black
  std::uint8_t rookFrom;   // for castling: the rook's square
};

class MoveList {
 public:
  void push(const InternalMove& m) { moves_[size_++] = m; }
  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const InternalMove& operator[](int i) const { return moves_[i]; }
  const InternalMove* begin() const { return moves_.data(); }
  const InternalMove* end() const { return moves_.data() + size_; }
  void clear() { size_ = 0; }

 private:
  std::array<InternalMove, 256> moves_;
  int size_ = 0;
};

class Position {
 public:
  explicit Position(std::string_view fen = kStartFen, LoadOptions options = {});
  virtual ~Position() = default;
  Position(const Position&) = default;
  Position& operator=(const Position&) = default;
  Position(Position&&) = default;
  Position& operator=(Position&&) = default;

  // Throws ChessError with the validator's message when the FEN is invalid (position unchanged).
  virtual void load(std::string_view fen, LoadOptions options = {});
  std::string fen() const;

  std::vector<Move> moves(const MovesQuery& query = {});
  // Plays a SAN text (tolerant unless strict) or a coordinate record; throws ChessError
  // "Invalid move: ..." when no legal move matches, leaving the position unchanged.
  Move move(std::string_view san, MoveOptions options = {});
  Move move(const CoordinateMove& record);
  std::optional<Move> undo();

  BoardRows board() const;
  char turn() const { return colorChar(turn_); }
  std::optional<BoardCell> get(std::string_view square) const;
  bool isAttacked(std::string_view square, char byColor) const;
  bool inCheck() const;
  bool isCheck() const { return inCheck(); }
  bool isCheckmate();
  bool isStalemate();
  bool isInsufficientMaterial() const;
  bool isThreefoldRepetition() const;
  bool isDrawByFiftyMoves() const { return halfMoves_ >= 100; }

  std::uint64_t hash() const { return hash_; }
  std::int64_t moveNumber() const { return moveNumber_; }
  std::int64_t halfMoves() const { return halfMoves_; }
  std::size_t historySize() const { return historyLength_; }
  // Whether castling is played the Chess960 way (king + rook squares, X-FEN rights).
  bool castling960() const { return castling960_; }

  // Leaf count of the legal-move tree to `depth`, every leaf played.
  std::uint64_t perft(int depth);
  // Per root move (coordinate form) the leaf count below it, in generation order.
  std::vector<std::pair<std::string, std::uint64_t>> perftDivide(int depth);

  // ---- Fast interface for callers that play many moves (readers, indexes) ----
  void legalMoves(MoveList& out);
  // Pseudo-legal moves (own king possibly left attacked), in generation order.
  void pseudoMoves(MoveList& out) const { generatePseudo(out, -1, kNoPiece); }
  // Pseudo-legal moves onto one square by one piece type (kNoPiece: any), castling excluded.
  void pseudoMovesTo(MoveList& out, int target, PieceType onlyType) const;
  std::string sanOf(const InternalMove& m, const MoveList& legal);
  // Finds the legal move a text names, by the same reading rules as `move`.
  std::optional<InternalMove> findMove(std::string_view san, const MoveList& legal, bool strict);
  std::optional<InternalMove> findMove(const CoordinateMove& record, const MoveList& legal);
  // Plays a legal move as `move` does (history, repetition count) without building a Move.
  void play(const InternalMove& m);
  // Takes back the last move `play` (or any other way of moving) made; false when there is none.
  bool unplay();

  // Reads a move text or record exactly as `move` does, plays it and returns it with its SAN; none
  // (position unchanged) when no legal move matches. Only the moves the text can name are tried for
  // legality, which makes this the quick way to replay recorded games.
  struct PlayedMove {
    InternalMove move;
    std::string san;
  };
  std::optional<PlayedMove> playText(std::string_view text, bool strict = false);
  std::optional<PlayedMove> playCoordinate(const CoordinateMove& record);
  // The coordinate (UCI) form: in Chess960 castling mode a castling is king square + rook square.
  std::string uciOf(const InternalMove& m) const;
  std::string externalTo(const InternalMove& m) const;

 protected:
  struct Rights {
    // Rook square per colour and side (0 king side, 1 queen side); -1 when there is no right.
    std::array<std::array<std::int8_t, 2>, 2> rook{{{-1, -1}, {-1, -1}}};
    bool operator==(const Rights&) const = default;
  };

  // An empty board, for derived classes that load their own way.
  struct EmptyBoard {};
  explicit Position(EmptyBoard) { clear(); }
  // Replaces the castling rights after a load and restarts the repetition count from here.
  void setCastling(const Rights& rights, bool castling960);
  const Rights& rights() const { return rights_; }
  Move describe(const InternalMove& m, const MoveList& legal);

 private:
  struct HistoryEntry {
    InternalMove move;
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
  std::uint64_t computeHash() const;
  bool hasLegalMove();
  int writePlacement(char* out) const;      // at most 71 characters; `out` must hold 72
  int writeCastlingField(char* out) const;  // at most 4 characters
  bool epCaptureLegal() const;
  std::string sanCore(const InternalMove& m, const MoveList& legal) const;
  bool isLegal(const InternalMove& m, bool wasInCheck);
  std::string sanCoreOfPseudo(const InternalMove& m, const MoveList& pseudo, bool wasInCheck);
  PlayedMove playWithSan(const InternalMove& m, std::string san);
  bool playIfLegal(const InternalMove& m, bool wasInCheck);
  PlayedMove afterPlay(const InternalMove& m, std::string san);
  std::optional<InternalMove> findCastleByText(std::string_view text, const MoveList& legal) const;

  void generatePseudo(MoveList& out, int onlySquare, PieceType onlyType) const;
  void generateCastles(MoveList& out, Color us) const;
  void generateLegal(MoveList& out, int onlySquare, PieceType onlyType);
  bool checkAfter(const InternalMove& m) const;
  bool leavesKingSafe(const InternalMove& m, bool wasInCheck);
  void makeMove(const InternalMove& m);
  void unmakeMove();
  std::uint64_t perftRecursive(int depth);
  void countCurrent() { positionCount_.add(hash_); }
  void uncountCurrent();
  Move playAndDescribe(const InternalMove& m, const MoveList& legal);
  Move describeAndMake(const InternalMove& m, const MoveList& legal);

  std::array<std::uint8_t, 128> board_{};  // 0 empty, else type | color << 3
  bool castling960_ = false;
  Color turn_ = Color::White;
  std::array<std::int8_t, 2> kings_{-1, -1};
  Rights rights_;
  std::uint8_t castleMask_ =
      0;  // bit 0 white king side, 1 white queen side, 2 black king side, 3 black queen side
  std::array<std::uint8_t, 128> castleKeep_{};  // rights kept when a move leaves or enters the cell
  std::int8_t epSquare_ = -1;
  std::int64_t halfMoves_ = 0;
  std::int64_t moveNumber_ = 1;
  std::uint64_t hash_ = 0;
  std::vector<HistoryEntry> history_;  // grows only; the first historyLength_ entries are live
  std::size_t historyLength_ = 0;
  std::size_t historyAllocated_ = 0;
  RepetitionCounter positionCount_;
  // The FEN text of each rank as last written, with the cells it was written from.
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
