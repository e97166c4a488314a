/*
 * Turns a hand-set position into castling boxes, a turn and an en-passant square, and back into a
 * playable FEN. Reading parses the rights from the FEN and normalises them; normalising clears the
 * boxes the placement cannot support under the chosen rules and resolves each box's rook; writing
 * normalises again, builds a FEN, passes it through the rules' screen and a check test, and
 * returns the rules position's own FEN. allowedCastling decides which rook each box may use during
 * normalising.
 */
#include "chess/edited_position.h"

#include "chess/chess960.h"
#include "chess/position.h"
#include "chess/text_fields.h"

namespace quorvel::chess {
namespace {

// Placement rows: White's back rank is the last row, Black's the first.
int backRow(int color) {
  return color == 0 ? 7 : 0;
}

// Takes the upper-case letter and shifts it up by 32 for Black.
char ownPiece(int color, char upper) {
  return color == 0 ? upper : static_cast<char>(upper + 32);
}

// The first king of the colour found on its back row, scanning from the a-file.
std::optional<int> backRankKing(const Placement& cells, int color) {
  for (int file = 0; file < 8; ++file) {
    if (cells[backRow(color) * 8 + file] == ownPiece(color, 'K')) return file;
  }
  return std::nullopt;
}

bool rookOn(const Placement& cells, int color, int file) {
  return cells[backRow(color) * 8 + file] == ownPiece(color, 'R');
}

// A rook of `color` on `file` of its back rank, on `side` of its king.
bool castlingRookOn(const Placement& cells, int color, int side, int file) {
  const std::optional<int> king = backRankKing(cells, color);
  // The file range is checked before the back row is indexed, since a stored rookFile is any int.
  if (!king || file < 0 || file > 7 || !rookOn(cells, color, file)) return false;
  return side == 0 ? file > *king : file < *king;
}

// The square a pawn of the side not to move just passed, when it can be: rank 6 with White to move
// (Black's pawn now on rank 5), rank 3 with Black to move, with the passed and the starting square empty.
bool epSquareFits(const Placement& cells, Color turn, int square) {
  const int file = fileOf(square);
  const int row = rankIndexOf(square);
  const bool white = turn == Color::White;
  if (row != (white ? 2 : 5)) return false;
  const int pawnRow = white ? 3 : 4;
  const int startRow = white ? 1 : 6;
  return cells[row * 8 + file] == 0 && cells[startRow * 8 + file] == 0 &&
         cells[pawnRow * 8 + file] == (white ? 'p' : 'P');
}

}  // namespace

CastlingRights allowedCastling(const Placement& cells, bool chess960) {
  CastlingRights allowed;
  for (int color = 0; color < 2; ++color) {
    const std::optional<int> king = backRankKing(cells, color);
    if (!king) continue;
    // Classical rights need the king on the e-file and the rook exactly in the corner; any other
    // arrangement leaves that side empty.
    if (!chess960) {
      if (*king != 4) continue;
      if (rookOn(cells, color, 7)) allowed.file[color][0] = 7;
      if (rookOn(cells, color, 0)) allowed.file[color][1] = 0;
      continue;
    }
    // Scanning from the edge inward and stopping at the first rook keeps the outermost one: rooks
    // on a1 and c1 with the king on e1 give the queen side the a-file.
    for (int file = 7; file > *king && !allowed.file[color][0]; --file) {
      if (rookOn(cells, color, file)) allowed.file[color][0] = file;
    }
    for (int file = 0; file < *king && !allowed.file[color][1]; ++file) {
      if (rookOn(cells, color, file)) allowed.file[color][1] = file;
    }
  }
  return allowed;
}

std::variant<EditedPosition, FenError> readEditedPosition(std::string_view fen,
                                                          std::optional<bool> chess960) {
  auto read = readFen(fen, FenReadOptions{.completeFields = true, .castling = CastlingLetters::Any});
  if (auto* error = std::get_if<FenError>(&read)) return std::move(*error);
  const Setup& setup = std::get<Setup>(read);
  EditedPosition position;
  // The placement is kept as the text's first field rather than rebuilt from the cells.
  position.placement = std::string(text::splitFields(fen).front());
  position.turn = setup.turn;
  position.epSquare = setup.epSquare;
  // An explicit choice wins; otherwise the field's letters and the placement decide.
  position.chess960 = chess960.value_or(looksLikeChess960(setup));
  const CastlingRights rights = parseCastlingRights(setup.cells, setup.castling);
  for (int color = 0; color < 2; ++color) {
    for (int side = 0; side < 2; ++side) {
      // A box is on exactly where a right was parsed, carrying its rook; the normalisation below
      // then clears boxes the chosen rules do not allow.
      position.castling[color][side] =
          CastlingBox{rights.file[color][side].has_value(), rights.file[color][side]};
    }
  }
  return normalisedEditedPosition(position);
}

// Boxes are resolved whatever their on flag, so a switched-off box still gets a rook ready for
// when it is switched on.
EditedPosition normalisedEditedPosition(const EditedPosition& position) {
  EditedPosition out = position;
  const Placement cells = readPlacement(position.placement);
  const CastlingRights allowed = allowedCastling(cells, position.chess960);
  for (int color = 0; color < 2; ++color) {
    for (int side = 0; side < 2; ++side) {
      CastlingBox& box = out.castling[color][side];
      const std::optional<int>& fallback = allowed.file[color][side];
      if (!fallback) {
        // With no allowed rook, both the flag and any remembered rook are cleared.
        box = CastlingBox{};
        continue;
      }
      // Classical rules know one rook per side; Chess960 keeps the chosen rook while it stands there.
      const bool keepChosen =
          position.chess960 && box.rookFile && castlingRookOn(cells, color, side, *box.rookFile);
      if (!keepChosen) box.rookFile = fallback;
    }
  }
  // A stale en-passant square is dropped rather than refused.
  if (out.epSquare && !epSquareFits(cells, out.turn, *out.epSquare)) out.epSquare.reset();
  return out;
}

std::variant<WrittenPosition, EditRefusal> writeEditedPosition(const EditedPosition& edited) {
  // Normalising here lets callers pass raw edits; only boxes that are on become rights.
  const EditedPosition position = normalisedEditedPosition(edited);
  const Placement cells = readPlacement(position.placement);
  CastlingRights rights;
  for (int color = 0; color < 2; ++color) {
    for (int side = 0; side < 2; ++side) {
      const CastlingBox& box = position.castling[color][side];
      if (box.on) rights.file[color][side] = box.rookFile;
    }
  }
  // The move counters are always reset to 0 1, and the castling field uses a file letter only
  // where a rook further out would make K or Q name a different rook.
  const std::string fen = position.placement + (position.turn == Color::White ? " w " : " b ") +
                          formatCastlingRights(cells, rights) + " " +
                          (position.epSquare ? squareName(*position.epSquare) : "-") + " 0 1";
  auto read = readFen(fen, FenReadOptions{.castling = CastlingLetters::Any});
  // A screen failure becomes a refusal carrying the screen's code.
  if (auto* error = std::get_if<FenError>(&read)) return EditRefusal{error->code};
  const Setup& setup = std::get<Setup>(read);
  const Position played = Position::fromSetup(setup, position.chess960);

  // The side not to move must not be in check: its view flips the turn and clears castling and en
  // passant, which belong to the real side to move.
  Setup opponentView = setup;
  opponentView.turn = opposite(setup.turn);
  opponentView.castling = "-";
  opponentView.epSquare.reset();
  if (Position::fromSetup(opponentView).inCheck()) return EditRefusal{std::nullopt};
  // The FEN returned is the one the rules position writes, not the text built above.
  return WrittenPosition{played.fen(), position.chess960};
}

}  // namespace quorvel::chess
