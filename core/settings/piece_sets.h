#pragma once
// The piece sets the user can choose, in the order the settings panel lists them. Two sets have no image
// files: the default set comes with the board's style sheet and the glyph set is drawn by the page.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::core {

struct PieceSet {
  std::string_view key;
  std::string_view label;
  bool hasImageFiles;
};

std::span<const PieceSet> pieceSets();
// None when no set has that key.
std::optional<PieceSet> findPieceSet(std::string_view key);

// "./pieces/{set}/{colour}{letter}.svg" for a set with image files, e.g. ("merida", 'w', 'N') gives
// "./pieces/merida/wN.svg"; none for the other sets and for an unknown key. `colour` is 'w' or 'b',
// `letter` one of K Q R B N P (a lower-case letter is accepted).
std::optional<std::string> pieceImagePath(std::string_view set, char colour, char letter);

}  // namespace quorvel::core
