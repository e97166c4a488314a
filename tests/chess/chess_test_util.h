#pragma once
// Small helpers shared by the chess tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "chess/chess_error.h"
#include "text_position.h"

namespace quorvel::chess::test_util {

inline std::vector<std::string> sansOf(const std::vector<TextMove>& moves) {
  std::vector<std::string> out;
  for (const TextMove& m : moves) out.push_back(m.san);
  return out;
}

inline std::vector<std::string> lansOf(const std::vector<TextMove>& moves) {
  std::vector<std::string> out;
  for (const TextMove& m : moves) out.push_back(m.lan);
  return out;
}

// The listed legal move with this origin and target; fails the test when there is none.
template <class TextPositionType>
TextMove findMove(const TextPositionType& position, std::string_view from, std::string_view to) {
  for (const TextMove& m : position.moves()) {
    if (m.from == from && m.to == to) return m;
  }
  ADD_FAILURE() << "no legal move " << from << "-" << to << " in " << position.fen();
  return TextMove{};
}

template <class TextPositionType>
bool hasMove(const TextPositionType& position, std::string_view from, std::string_view to) {
  auto moves = position.moves();
  return std::any_of(moves.begin(), moves.end(),
                     [&](const TextMove& m) { return m.from == from && m.to == to; });
}

// Field `index` (0-based) of a FEN split at blanks.
inline std::string fenField(const std::string& fen, int index) {
  std::istringstream in(fen);
  std::string field;
  for (int i = 0; i <= index; ++i) {
    if (!(in >> field)) return "";
  }
  return field;
}

inline std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Plays a list of SAN texts, failing the test at the first that is refused.
template <class TextPositionType>
void playAll(TextPositionType& position, const std::vector<std::string>& sans) {
  for (const std::string& san : sans) {
    try {
      position.move(san);
    } catch (const ChessError& e) {
      ADD_FAILURE() << "could not play " << san << " in " << position.fen() << ": " << e.what();
      return;
    }
  }
}

}  // namespace quorvel::chess::test_util
