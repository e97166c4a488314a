#pragma once
// Records describing how a game stands: the change kinds of the game state's `change` event, a result
// the position cannot show (resignation, loss on time) and the status of the current node.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::game {

enum class ChangeKind { Move, Nav, Tree, Reset, Result, Headers };

// "move", "nav", "tree", "reset", "result", "headers".
std::string_view changeKindName(ChangeKind kind);

struct ManualResult {
  std::string result;           // "1-0", "0-1" or "1/2-1/2"
  std::string reason;           // "resign" or "timeout"
  std::optional<char> drawnBy;  // drawn loss on time: the side that lacked mating material
  bool operator==(const ManualResult&) const = default;
};

struct GameStatus {
  bool over = false;
  std::string result = "*";
  std::optional<std::string> reason;  // checkmate stalemate insufficient threefold fifty resign timeout
  std::optional<char> winner;
  std::string message;  // for the user; empty when not over
  bool check = false;
  bool operator==(const GameStatus&) const = default;
};

}  // namespace quorvel::game
