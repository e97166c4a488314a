#pragma once
// Chess960: castling rights by rook file, their X-FEN field, and starting positions by number.

#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "chess/castling_field.h"
#include "chess/setup.h"

namespace quorvel::chess {

// Castling rights read from a placement and a castling field (K Q k q or X-FEN file letters): a right
// needs its king on the back rank and a rook of its colour on the named side.
CastlingRights parseCastlingRights(const Placement& cells, std::string_view field);
CastlingRights parseCastlingRights(std::string_view placement, std::string_view field);
// The castling field of the rights in X-FEN (K Q k q unless another rook stands further out).
std::string formatCastlingRights(const Placement& cells, const CastlingRights& rights);
std::string formatCastlingRights(std::string_view placement, const CastlingRights& rights);
// Whether every right is a classical one: king on its e-file square, rooks on the a- and h-files.
bool isClassicalCastling(const Placement& cells, const CastlingRights& rights);
bool isClassicalCastling(std::string_view placement, const CastlingRights& rights);
// Whether the castling field names files, or its rights cannot be classical ones.
bool looksLikeChess960(const Setup& setup);
bool looksLikeChess960(std::string_view fen);
// FEN of the Chess960 start position by Scharnagl number; none outside 0..959.
std::optional<std::string> chess960StartFen(long long id);
// Why a Scharnagl number is refused: "SP-ID fuori range: N".
std::string chess960NumberRefusal(long long id);
template <class Generator>
int randomChess960Id(Generator& generator) {
  return std::uniform_int_distribution<int>(0, 959)(generator);
}
bool isChess960Variant(std::string_view variantHeader);

}  // namespace quorvel::chess
