#pragma once
// A FEN read once into its parts. Every reader of FEN text (the rules position, the FEN check, Chess960
// castling, the move tree, the board views) goes through `readFen` or `readPlacement`.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "chess/types.h"

namespace quorvel::chess {

// Board cells from a8 to h1 (index 8 * rankIndex + file, rankIndex 0 = rank 8), each a FEN piece letter
// or 0 for an empty cell.
using Placement = std::array<char, 64>;

struct Setup {
  Placement cells{};
  Color turn = Color::White;
  std::string castling = "-";   // the castling field as written
  std::optional<int> epSquare;  // 0x88 index
  std::int64_t halfMoves = 0;
  std::int64_t moveNumber = 1;
  int fieldCount = 6;  // fields present in the text, before any were supplied

  char at(int file, int rankIndex) const { return cells[rankIndex * 8 + file]; }
  bool operator==(const Setup&) const = default;
};

// The screen's checks, in the order they are made; the first that fails refuses the FEN.
enum class FenErrorCode {
  FieldCount,
  MoveNumber,
  HalfMoveClock,
  EnPassantSquare,
  CastlingField,
  SideToMove,
  RowCount,
  ConsecutiveNumber,
  InvalidPiece,
  RowSquares,
  IllegalEnPassant,
  MissingWhiteKing,
  TooManyWhiteKings,
  MissingBlackKing,
  TooManyBlackKings,
  PawnsOnEdgeRows,
};

// The rules' own English text for a code (never shown to the user as it stands).
std::string_view fenErrorMessage(FenErrorCode code);

// The rules' reason for refusing a FEN: a code for the callers that choose their own words, and its
// English message.
struct FenError {
  FenErrorCode code;
  std::string message;
  explicit FenError(FenErrorCode code) : code(code), message(fenErrorMessage(code)) {}
  bool operator==(const FenError&) const = default;
};

enum class CastlingLetters {
  Classical,  // the castling field may only hold K Q k q or -
  Any,        // not checked: Chess960 reads files and skips what it cannot use
};

struct FenReadOptions {
  // Check the text and refuse it with the first failing check's message; otherwise read what can be read.
  bool screen = true;
  // Supply the missing trailing fields of a text with two to five fields ("-", "-", "0", "1").
  bool completeFields = false;
  CastlingLetters castling = CastlingLetters::Classical;
};

std::variant<Setup, FenError> readFen(std::string_view fen, FenReadOptions options = {});

// The placement field's own checks (eight rows of eight squares, piece letters, no two numbers in a row):
// the first that fails, or none.
std::optional<FenErrorCode> checkPlacement(std::string_view placement);

// A FEN this program wrote or has already accepted, read without checks (an empty setup for a text of
// fewer than two fields).
Setup readAcceptedFen(std::string_view fen);

// The six fields of a setup as FEN text, the castling field as it was written.
std::string writeFen(const Setup& setup);

// The first field alone, read leniently: unknown characters are skipped and cells beyond the eighth rank
// or file are dropped.
Placement readPlacement(std::string_view placement);

}  // namespace quorvel::chess
