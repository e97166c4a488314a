#pragma once
// A position as someone sets it up by hand: a placement, the side to move, one castling box per king and
// side, an en-passant square and the castling rules chosen (classical or Chess960). Reading a FEN into
// these fields keeps rights written with rook files (X-FEN, Shredder-FEN); writing them back first drops
// what the placement does not allow under the chosen rules, then refuses, by code, what cannot be played.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "chess/castling_field.h"
#include "chess/setup.h"
#include "chess/types.h"

namespace quorvel::chess {

struct CastlingBox {
  bool on = false;
  // The rook the right belongs to (0 = a ... 7 = h); none lets the outermost rook on that side stand in.
  std::optional<int> rookFile;
  bool operator==(const CastlingBox&) const = default;
};

struct EditedPosition {
  std::string placement = "8/8/8/8/8/8/8/8";
  Color turn = Color::White;
  // By colour (0 white) and side (0 king side), as in `CastlingRights`.
  std::array<std::array<CastlingBox, 2>, 2> castling{};
  std::optional<int> epSquare;  // 0x88 index
  bool chess960 = false;
  bool operator==(const EditedPosition&) const = default;
};

// The rook each right would castle with, by colour and side, or none where the placement allows no such
// right: classical rules need the king on its e-file square and the rook in the corner; Chess960 needs the
// king on its back rank and a rook of its colour on that side of it (the outermost one).
CastlingRights allowedCastling(const Placement& cells, bool chess960);

// The fields of a FEN of two to six fields. Chess960 when `chess960` says so or, when it is not given,
// when the rights can only be Chess960 ones.
std::variant<EditedPosition, FenError> readEditedPosition(std::string_view fen,
                                                          std::optional<bool> chess960 = std::nullopt);

// The same fields with every box the placement does not allow switched off, each box's rook resolved
// (the chosen one while it still stands there, else the outermost), and an en-passant square dropped
// unless a pawn of the side not to move just passed it.
EditedPosition normalisedEditedPosition(const EditedPosition& position);

struct WrittenPosition {
  std::string fen;  // as the rules position writes it
  bool chess960 = false;
};
// Why a set-up position cannot be played.
struct EditRefusal {
  // The FEN screen's reason, or none when the side not to move is in check.
  std::optional<FenErrorCode> fen;
  bool operator==(const EditRefusal&) const = default;
};
// The FEN of the normalised fields, or the reason they cannot be played.
std::variant<WrittenPosition, EditRefusal> writeEditedPosition(const EditedPosition& position);

}  // namespace quorvel::chess
