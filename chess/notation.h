#pragma once
// Small stateless helpers linking the rules position to the rest of the program: coordinate form,
// move records (the payload of a game node), SAN lines of engine variations, legal targets for the
// board, and the score of a finished position.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "chess/chess960.h"
#include "chess/move.h"
#include "chess/outcome.h"
#include "chess/position.h"
#include "chess/score.h"

namespace quorvel::chess {

struct MoveRecord {
  Move move{};  // as the position played it
  std::string san;
  std::string uci;
  std::string fen;  // after the move
  std::string from, to;
  std::optional<char> promotion;
  char color = 'w';
  long long moveNumber = 1;
  bool capture = false;
  bool check = false;
  bool checkmate = false;
  bool castle = false;
};

struct SanLineEntry {
  std::string san;
  std::string uci;
  std::string fen;
  std::string numberLabel;
};

using MoveText = std::variant<std::string, CoordinateMove>;

CoordinateMove parseUci(std::string_view text);
// Plays the move on `position` (which is left after it) and describes it; none, with the position
// unchanged, when no legal move matches.
std::optional<MoveRecord> makeMoveRecord(Position& position, const MoveText& move, bool strict = false);
std::vector<SanLineEntry> sanLine(std::string_view fen, const std::vector<std::string>& uciMoves,
                                  std::size_t limit = 14);
// Origin square → target squares, origins in the order their first move is generated.
using DestMap = std::vector<std::pair<std::string, std::vector<std::string>>>;
DestMap legalDests(const Position& position);
struct LegalTargets {
  DestMap dests;
  DestMap promotions;  // the destinations reached by promoting, by origin
};
LegalTargets legalTargets(const Position& position);
// The score of a position the rules have decided: checkmate (mate 0, the winner named), or a draw (0.00)
// by stalemate, insufficient material, the fifty-move rule or threefold repetition. Only a position
// reached by its moves can see a repetition; one read from a FEN has no history.
std::optional<Score> terminalScore(const Position& position);
Score terminalScore(const Outcome& ending);
std::optional<Score> terminalScore(std::string_view fen);
// The side to move a FEN names ('w' unless its second field says 'b'), read without setting it up.
char sideToMove(std::string_view fen);

}  // namespace quorvel::chess
