#pragma once
// One game as the explorer keeps it: who played it, when, how it ended, and for each half-move of its
// main line the position it was played in (by hash) and the move. Reading follows the main line with
// one position; variations, comments and glyphs are passed over. A game that cannot be followed is
// refused with the reason, in the user's words.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "explorer/move_code.h"

namespace quorvel::explorer {

enum class GameResult : std::uint8_t { Unknown = 0, WhiteWins = 1, Draw = 2, BlackWins = 3 };

GameResult resultFromText(std::string_view text);
std::string_view resultText(GameResult result);

// "2025.05.01" as 20250501; unknown parts are 0 ("2025.??.??" is 20250000, no date at all 0).
std::uint32_t dateNumber(std::string_view text);
// The text again, the unknown parts left out: "2025.05.01", "2025.05", "2025", or empty.
std::string dateText(std::uint32_t number);

struct PlyEntry {
  std::uint64_t hash;  // of the position the move was played in
  MoveCode move;
};

struct IndexedGame {
  std::string white, black, event;
  std::uint32_t date = 0;
  GameResult result = GameResult::Unknown;
  std::vector<PlyEntry> plies;
};

struct GameRefused {
  std::string reason;  // Italian, without a final full stop
};

struct GameHeaders {
  std::string_view white, black, event, date, result, fen, variant;
};

// Follows the movetext from the start position, or from `fen` when it is given. At most `maxPlies`
// half-moves are kept; the rest of the game is still checked.
std::variant<IndexedGame, GameRefused> indexGame(const GameHeaders& headers, std::string_view movetext,
                                                 std::size_t maxPlies);

// The same for a main line given as move texts (SAN, or coordinate form).
std::variant<IndexedGame, GameRefused> indexMoves(const GameHeaders& headers,
                                                  const std::vector<std::string>& moves,
                                                  std::size_t maxPlies);

}  // namespace quorvel::explorer
