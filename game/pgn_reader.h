#pragma once
// Reads PGN text into games: splits a text into games at their header lines, then reads each game's
// headers and movetext into a move tree with variations, comments, clock times and NAGs. Every
// problem ends the reading with one error whose message is the user's (Italian) text.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/headers.h"
#include "game/move_tree.h"
#include "game/scheduler.h"

namespace quorvel::game {

struct PgnError {
  std::string message;
  bool operator==(const PgnError&) const = default;
};

template <class T>
using PgnResult = std::variant<T, PgnError>;

inline constexpr std::string_view kNoGameMessage = "Nessuna partita trovata nel testo.";

// One game as split from a text: its headers in order of first appearance and its movetext.
struct RawGame {
  Headers headers;
  std::string movetext;
};

struct ReadGame {
  Headers headers;  // the raw headers, with `Variant` "Chess960" added when the position needs it
  MoveTree tree;
  std::optional<std::string> result;  // the last termination marker, else the `Result` header
};

struct ReadGamesResult {
  std::vector<ReadGame> games;  // the first games, up to the game limit
  std::size_t total = 0;        // games in the text
};

// Line ends of any kind and a leading byte-order mark are accepted; ill-formed UTF-8 is read as U+FFFD.
std::vector<RawGame> splitGames(std::string_view text);

// With a ply limit, a node deeper than that many half-moves (variations included) fails the game.
PgnResult<ReadGame> readGame(RawGame game, std::optional<int> maxPlies = std::nullopt);

// Reads the first `maxGames` games in one go and only counts the others.
PgnResult<ReadGamesResult> readGames(std::string_view text, std::size_t maxGames,
                                     std::optional<int> maxPlies = std::nullopt);

// Reads every game as `readGames` does and keeps none: the number of games, or the first error.
PgnResult<std::size_t> checkGames(std::string_view text);

inline constexpr std::size_t kGamesPerChunk = 50;

// (games read, games in total)
using ReadProgress = std::function<void(std::size_t, std::size_t)>;
using ReadAllDone = std::function<void(PgnResult<std::vector<ReadGame>>)>;

// Reads every game without a ply limit, 50 games at a time, posting the next chunk to the scheduler
// so the event loop runs in between. `progress` (may be empty) hears (0, total) first and then the
// count after each chunk. `done` gets every game, or the first error, which abandons the reading;
// when the text fits in one chunk (or fails at once) it is called before this function returns.
// The scheduler must outlive the reading.
void readAllGames(std::string_view text, Scheduler& scheduler, ReadProgress progress, ReadAllDone done);

}  // namespace quorvel::game
