/*
 * Holds the fixed list of piece sets and answers lookups on it. findPieceSet scans the list by
 * key, and pieceImagePath uses that lookup, then checks the colour and the upper-cased letter
 * before it assembles the file path.
 */
#include "core/settings/piece_sets.h"

#include <algorithm>
#include <array>

namespace quorvel::core {
namespace {

// pieceSets() hands these out in this order. Only the last four have hasImageFiles set, so
// pieceImagePath gives none for "varnet" and "glyph".
constexpr std::array kPieceSets{
    PieceSet{"varnet", "Varnet", false},  PieceSet{"glyph", "Glifi", false},
    PieceSet{"merida", "Merida", true},   PieceSet{"chessnut", "Chessnut", true},
    PieceSet{"spatial", "Spatial", true}, PieceSet{"celtic", "Celtic", true},
};

char upper(char c) {
  // ASCII only: 'n' becomes 'N', while 'Q', '?' or any other byte comes back unchanged.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::span<const PieceSet> pieceSets() {
  return kPieceSets;
}

std::optional<PieceSet> findPieceSet(std::string_view key) {
  const auto found =
      std::find_if(kPieceSets.begin(), kPieceSets.end(), [&](const PieceSet& s) { return s.key == key; });
  if (found == kPieceSets.end()) return std::nullopt;
  return *found;
}

std::optional<std::string> pieceImagePath(std::string_view set, char colour, char letter) {
  const auto pieceSet = findPieceSet(set);
  const char piece = upper(letter);
  if (!pieceSet || !pieceSet->hasImageFiles) return std::nullopt;
  if (colour != 'w' && colour != 'b') return std::nullopt;
  if (std::string_view("KQRBNP").find(piece) == std::string_view::npos) return std::nullopt;
  std::string path = "./pieces/";
  path += pieceSet->key;
  path += '/';
  path += colour;
  path += piece;
  path += ".svg";
  return path;
}

}  // namespace quorvel::core
