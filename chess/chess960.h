#pragma once
// Chess960: castling rights in X-FEN notation, starting positions by number, and the position
// class that plays Chess960 castling (king onto its rook's square) on top of the standard rules.

#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "chess/position.h"

namespace quorvel::chess {

// Castling rights by rook file (0 = a ... 7 = h), per colour (0 white, 1 black) and side
// (0 king side = the rook on the king's right, 1 queen side).
struct CastlingRights {
  std::array<std::array<std::optional<int>, 2>, 2> file;
  bool operator==(const CastlingRights&) const = default;
  bool empty() const;
};

CastlingRights parseCastlingRights(std::string_view placement, std::string_view field);
std::string formatCastlingRights(std::string_view placement, const CastlingRights& rights);
bool isClassicalCastling(std::string_view placement, const CastlingRights& rights);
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
  explicit Chess960Position(std::string_view fen = kStartFen, Chess960Options options = {});

  void load(std::string_view fen, LoadOptions options = {}) override;
  bool chess960() const { return chess960_; }
  // The Chess960 castling rights, or none in classical mode.
  std::optional<CastlingRights> rights960() const;
  std::vector<Move> castles();

 private:
  bool chess960_ = false;
};

}  // namespace quorvel::chess
