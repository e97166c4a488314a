/*
 * Reads FEN text into a Setup and writes a Setup back as text. readFen splits the text into
 * fields, can supply missing trailing ones, and can screen them in a fixed order, returning the
 * first failing check as a FenError. It then reads each present field leniently. checkPlacement
 * and readPlacement both work on the first field alone: one checks its shape, the other fills the
 * cells. writeFen rebuilds the six fields, writing runs of empty cells as digits.
 */
#include "chess/setup.h"

#include <utility>
#include <vector>

#include "chess/text_fields.h"

namespace quorvel::chess {

namespace {

bool isPieceLetter(char c) {
  return pieceTypeFromLetter(c) != kNoPiece;
}

int countOf(std::string_view s, char c) {
  int n = 0;
  for (char x : s) n += x == c;
  return n;
}

// The checks in the order they are reported; `fields` holds exactly six.
std::optional<FenErrorCode> screen(const std::vector<std::string_view>& fields, CastlingLetters letters) {
  // The checks run from the last field backward, so a text with both a bad move number and a bad
  // side to move reports MoveNumber.
  const auto moveNumber = text::leadingInteger(fields[5]);
  // Only a leading number is read, so "12x" passes as 12; zero and negatives are refused.
  if (!moveNumber || *moveNumber <= 0) return FenErrorCode::MoveNumber;
  const auto halfMoves = text::leadingInteger(fields[4]);
  if (!halfMoves || *halfMoves < 0) return FenErrorCode::HalfMoveClock;
  const std::string_view ep = fields[3];
  // Here the square only has to lie on rank 3 or 6; whether that fits the side to move is checked
  // after the placement.
  const bool epValid =
      ep == "-" || (ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h' && (ep[1] == '3' || ep[1] == '6'));
  if (!epValid) return FenErrorCode::EnPassantSquare;
  // Under CastlingLetters::Any the field is not looked at.
  if (letters == CastlingLetters::Classical) {
    for (char c : fields[2]) {
      if (c != 'K' && c != 'Q' && c != 'k' && c != 'q' && c != '-') return FenErrorCode::CastlingField;
    }
  }
  if (fields[1] != "w" && fields[1] != "b") return FenErrorCode::SideToMove;
  if (auto error = checkPlacement(fields[0])) return error;
  const char epRank = ep.size() == 2 ? ep[1] : '\0';
  // Rank 3 is refused with White to move and rank 6 with Black to move.
  if ((epRank == '3' && fields[1] == "w") || (epRank == '6' && fields[1] == "b")) {
    return FenErrorCode::IllegalEnPassant;
  }
  // Counted over the whole field, which checkPlacement has already found well formed.
  const int whiteKings = countOf(fields[0], 'K');
  const int blackKings = countOf(fields[0], 'k');
  if (whiteKings == 0) return FenErrorCode::MissingWhiteKing;
  if (whiteKings > 1) return FenErrorCode::TooManyWhiteKings;
  if (blackKings == 0) return FenErrorCode::MissingBlackKing;
  if (blackKings > 1) return FenErrorCode::TooManyBlackKings;
  // The first row is rank 8 and the last is rank 1; with eight rows assured, both find and rfind
  // meet a '/'.
  const std::string_view firstRow = fields[0].substr(0, fields[0].find('/'));
  const std::string_view lastRow = fields[0].substr(fields[0].rfind('/') + 1);
  for (std::string_view row : {firstRow, lastRow}) {
    if (row.find('p') != std::string_view::npos || row.find('P') != std::string_view::npos) {
      return FenErrorCode::PawnsOnEdgeRows;
    }
  }
  return std::nullopt;
}

}  // namespace

// The text is split at every '/', keeping empty rows, so a trailing '/' makes nine rows and gives
// RowCount. Rows are checked in order, and the first fault in a row is returned.
std::optional<FenErrorCode> checkPlacement(std::string_view placement) {
  std::vector<std::string_view> rows;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= placement.size(); ++i) {
    if (i == placement.size() || placement[i] == '/') {
      rows.push_back(placement.substr(start, i - start));
      start = i + 1;
    }
  }
  if (rows.size() != 8) return FenErrorCode::RowCount;
  for (std::string_view row : rows) {
    int squares = 0;
    bool previousWasNumber = false;
    for (char c : row) {
      if (c >= '0' && c <= '9') {
        // "44" is refused even though it adds up to eight.
        if (previousWasNumber) return FenErrorCode::ConsecutiveNumber;
        squares += c - '0';
        previousWasNumber = true;
      } else {
        if (!isPieceLetter(c)) return FenErrorCode::InvalidPiece;
        squares += 1;
        previousWasNumber = false;
      }
    }
    // A row short of eight squares gets the same code as one over eight.
    if (squares != 8) return FenErrorCode::RowSquares;
  }
  return std::nullopt;
}

std::string_view fenErrorMessage(FenErrorCode code) {
  switch (code) {
    case FenErrorCode::FieldCount:
      return "Invalid FEN: must contain six space-delimited fields";
    case FenErrorCode::MoveNumber:
      return "Invalid FEN: move number must be a positive integer";
    case FenErrorCode::HalfMoveClock:
      return "Invalid FEN: half move counter number must be a non-negative integer";
    case FenErrorCode::EnPassantSquare:
      return "Invalid FEN: en-passant square is invalid";
    case FenErrorCode::CastlingField:
      return "Invalid FEN: castling availability is invalid";
    case FenErrorCode::SideToMove:
      return "Invalid FEN: side-to-move is invalid";
    case FenErrorCode::RowCount:
      return "Invalid FEN: piece data does not contain 8 '/'-delimited rows";
    case FenErrorCode::ConsecutiveNumber:
      return "Invalid FEN: piece data is invalid (consecutive number)";
    case FenErrorCode::InvalidPiece:
      return "Invalid FEN: piece data is invalid (invalid piece)";
    case FenErrorCode::RowSquares:
      return "Invalid FEN: piece data is invalid (too many squares in rank)";
    case FenErrorCode::IllegalEnPassant:
      return "Invalid FEN: illegal en-passant square";
    case FenErrorCode::MissingWhiteKing:
      return "Invalid FEN: missing white king";
    case FenErrorCode::TooManyWhiteKings:
      return "Invalid FEN: too many white kings";
    case FenErrorCode::MissingBlackKing:
      return "Invalid FEN: missing black king";
    case FenErrorCode::TooManyBlackKings:
      return "Invalid FEN: too many black kings";
    case FenErrorCode::PawnsOnEdgeRows:
      return "Invalid FEN: some pawns are on the edge rows";
  }
  // Reached only for a value outside the enum.
  return "Invalid FEN";
}

// Each '/' moves to the next rank and resets the file, and digits advance the file. A letter
// outside the board still advances the file but is not stored, so in "9P" the P is dropped.
Placement readPlacement(std::string_view placement) {
  Placement cells{};
  int rank = 0;
  int file = 0;
  for (char c : placement) {
    if (c == '/') {
      ++rank;
      file = 0;
    } else if (c >= '0' && c <= '9') {
      file += c - '0';
    } else if (isPieceLetter(c)) {
      if (rank < 8 && file >= 0 && file < 8) cells[rank * 8 + file] = c;
      ++file;
    }
  }
  return cells;
}

std::variant<Setup, FenError> readFen(std::string_view fen, FenReadOptions options) {
  auto fields = text::splitFields(fen);
  Setup setup;
  setup.fieldCount = static_cast<int>(fields.size());
  // Filling starts at kDefaults[size - 2]: four fields get "0" and "1", and two fields get all
  // four. A one-field text is not filled.
  if (options.completeFields && fields.size() >= 2 && fields.size() <= 5) {
    static constexpr std::string_view kDefaults[] = {"-", "-", "0", "1"};
    for (std::size_t i = fields.size() - 2; i < 4; ++i) fields.push_back(kDefaults[i]);
  }
  // Without the screen any field count is read, and absent fields keep the Setup defaults.
  if (options.screen) {
    if (fields.size() != 6) return FenError(FenErrorCode::FieldCount);
    if (auto error = screen(fields, options.castling)) return FenError(*error);
  }
  if (!fields.empty()) setup.cells = readPlacement(fields[0]);
  // Anything other than "b" means White.
  setup.turn = fields.size() > 1 && fields[1] == "b" ? Color::Black : Color::White;
  if (fields.size() > 2) setup.castling = std::string(fields[2]);
  // parseSquare gives none for "-" or a malformed square.
  if (fields.size() > 3) setup.epSquare = parseSquare(fields[3]);
  if (fields.size() > 4) setup.halfMoves = text::leadingInteger(fields[4]).value_or(0);
  if (fields.size() > 5) setup.moveNumber = text::leadingInteger(fields[5]).value_or(1);
  return setup;
}

// With the screen off, readFen returns a Setup, never a FenError.
Setup readAcceptedFen(std::string_view fen) {
  auto read =
      readFen(fen, FenReadOptions{.screen = false, .completeFields = true, .castling = CastlingLetters::Any});
  if (auto* setup = std::get_if<Setup>(&read)) return std::move(*setup);
  return Setup{};
}

// Empty cells are counted and written as one digit before the next piece or at the row's end, so a
// row holding only a king on e1 becomes "4K3".
std::string writeFen(const Setup& setup) {
  std::string fen;
  fen.reserve(90);
  for (int rankIndex = 0; rankIndex < 8; ++rankIndex) {
    if (rankIndex > 0) fen += '/';
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char cell = setup.at(file, rankIndex);
      if (cell == 0) {
        ++empty;
        continue;
      }
      if (empty > 0) fen += static_cast<char>('0' + std::exchange(empty, 0));
      fen += cell;
    }
    if (empty > 0) fen += static_cast<char>('0' + empty);
  }
  fen += setup.turn == Color::White ? " w " : " b ";
  fen += setup.castling;
  fen += ' ';
  fen += setup.epSquare ? squareName(*setup.epSquare) : "-";
  fen += ' ' + std::to_string(setup.halfMoves) + ' ' + std::to_string(setup.moveNumber);
  return fen;
}

}  // namespace quorvel::chess
