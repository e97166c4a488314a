#pragma once
// Chess960: castling rights in X-FEN notation, starting positions by number, and the position
// class that plays Chess960 castling (king onto its rook's square) on top of the standard rules.

#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <variant>

#include "chess/castling_field.h"
#include "chess/position.h"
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
// FEN of the Chess960 start position by Scharnagl number; throws ChessError
// "SP-ID fuori range: N" outside 0..959.
std::string chess960StartFen(long long id);
template <class Generator>
int randomChess960Id(Generator& generator) {
  return std::uniform_int_distribution<int>(0, 959)(generator);
}
bool isChess960Variant(std::string_view variantHeader);

struct Chess960Options {
  bool chess960 = false;
  bool skipValidation = false;
};

class Chess960Position : public Position {
 public:
  // Throws ChessError as Position does.
  explicit Chess960Position(std::string_view fen = kStartFen, Chess960Options options = {});
  // In classical mode, rights that can only be Chess960 ones still switch castling to the Chess960 way.
  Chess960Position(const Setup& setup, bool chess960);
  // The position, or the rules' reason for refusing the FEN.
  static std::variant<Chess960Position, FenError> fromFen(std::string_view fen, Chess960Options options = {});

  void load(std::string_view fen, LoadOptions options = {}) override;
  bool chess960() const { return chess960_; }
  // The Chess960 castling rights, or none in classical mode.
  std::optional<CastlingRights> rights960() const;

 private:
  void setUpWithRights(const Setup& setup);

  bool chess960_ = false;
};

}  // namespace quorvel::chess
