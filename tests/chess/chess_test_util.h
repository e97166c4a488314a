#pragma once
// Small helpers shared by the chess tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "chess/move.h"
#include "chess/position.h"

namespace quorvel::chess::test_util {

inline std::vector<std::string> sansOf(const std::vector<Move>& moves) {
  std::vector<std::string> out;
  for (const Move& m : moves) out.push_back(m.san);
  return out;
}

inline std::vector<std::string> lansOf(const std::vector<Move>& moves) {
  std::vector<std::string> out;
  for (const Move& m : moves) out.push_back(m.lan);
  return out;
}

// The listed legal move with this origin and target; fails the test when there is none.
inline Move findMove(Position& position, std::string_view from, std::string_view to) {
  for (const Move& m : position.moves()) {
    if (m.from == from && m.to == to) return m;
  }
  ADD_FAILURE() << "no legal move " << from << "-" << to << " in " << position.fen();
  return Move{};
}

inline bool hasMove(Position& position, std::string_view from, std::string_view to) {
  auto moves = position.moves();
  return std::any_of(moves.begin(), moves.end(), [&](const Move& m) { return m.from == from && m.to == to; });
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
inline void playAll(Position& position, const std::vector<std::string>& sans) {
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
