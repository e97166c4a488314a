#pragma once
// The game the user is looking at: its move tree, the current node, headers, identity, a result the
// rules cannot see, and a rules position kept in step with the current node. Every change is announced
// through one `change` event whose argument is the change kind; `version` rises whenever what views
// derive from the tree (shape, annotations, classifications, result) may have changed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "chess/chess960.h"
#include "chess/notation.h"
#include "chess/outcome.h"
#include "chess/position.h"
#include "chess/setup.h"
#include "game/event_channel.h"
#include "game/game_context.h"
#include "game/game_node.h"
#include "game/game_status.h"
#include "game/headers.h"
#include "game/move_tree.h"
#include "game/position_walk.h"

namespace quorvel::game {

// The stored form keeps object keys in the order written (headers are ordered).
using StoredJson = nlohmann::ordered_json;

struct GameLoadOptions {
  std::optional<std::string> id;
  std::optional<ManualResult> manual;
  std::optional<std::vector<int>> path;
};

// Event, Site, Date, Round, White, Black, Result with the program's defaults.
Headers defaultHeaders(std::string_view date);

class GameState {
 public:
  static constexpr std::string_view kChangeEvent = "change";

  // The standard start with default headers.
  explicit GameState(GameContext context);
  // None when the FEN cannot be set up.
  static std::optional<GameState> create(GameContext context, std::string_view rootFen,
                                         std::optional<Headers> headers = std::nullopt);

  GameState(GameState&&) = default;
  GameState& operator=(GameState&&) = default;

  EventChannel<ChangeKind>& events() { return events_; }
  const MoveTree& tree() const { return tree_; }
  const GameNode& current() const { return *current_; }
  const Headers& headers() const { return headers_; }
  const std::string& gameId() const { return gameId_; }
  std::int64_t version() const { return version_; }
  const std::optional<ManualResult>& manualResult() const { return manualResult_; }
  // The position at the current node, holding the moves from the root as its history.
  const chess::Position& chess() const { return chess_; }
  // The rules' ending at the current node (over the moves that led there), worked out once per position.
  const std::optional<chess::Outcome>& outcome() const;

  // The FEN of the current position.
  const std::string& fen() const { return fenAt(*current_); }
  // The FEN at a node of this game; empty for a node of another. Each is written once: the current
  // one from the kept position, any other with every other one missing by one walk through the tree.
  const std::string& fenAt(const GameNode& node) const;
  char turn() const { return chess_.turn(); }
  const std::string& rootFen() const { return tree_.rootFen(); }
  // The root FEN read once into its fields.
  const chess::Setup& rootSetup() const;
  bool chess960() const;
  int plies() const;
  bool atMainlineEnd() const;
  chess::DestMap dests() const;
  // The destinations and, among them, the promotions, from one legal-move list.
  chess::LegalTargets targets() const;
  bool isPromotion(std::string_view from, std::string_view to) const;

  // Moves from the current node; none (and no change) when illegal.
  const GameNode* move(std::string_view from, std::string_view to,
                       std::optional<char> promotion = std::nullopt);
  const GameNode* moveUci(std::string_view uci);
  // Plays in order, stopping at the first failure; the last node played, or none when a move failed
  // or the list was empty.
  const GameNode* moveUciLine(const std::vector<std::string>& ucis);

  void goTo(const GameNode& node);
  void back();
  void forward();
  void toStart();
  // To the end of the line the current node is in (first children from it).
  void toEnd();

  void deleteNode(const GameNode& node);
  void promoteVariation(const GameNode& node);
  void setComment(const GameNode& node, std::string_view text);
  // `glyph` replaces the node's move-quality glyph (1 to 6); none clears it.
  void setAnnotation(const GameNode& node, std::optional<int> glyph);
  // Keeps a deeper evaluation and returns false; otherwise stores this one and returns true.
  bool setEval(const GameNode& node, const Evaluation& evaluation);
  // Stores this evaluation whatever the node held (the full review's evaluations replace deeper ones).
  void replaceEval(const GameNode& node, const Evaluation& evaluation);
  void setClassification(const GameNode& node, std::string_view category, double cpLoss, double accuracy);
  void clearClassifications();
  // The mover's remaining time after the move; no event and no version change.
  void setClock(const GameNode& node, long long ms);

  // `side` resigns / runs out of time ('w' or 'b').
  void resign(char side);
  void timeout(char side);
  void setHeader(std::string_view tag, std::string_view value);
  // Replaces every header without an event, for the owner's own bookkeeping (the result written at the
  // end of a game, the headers of a freshly prepared game).
  void replaceHeaders(Headers headers);
  GameStatus status() const;
  // "1-0", "0-1", "1/2-1/2" or "*" for the game as a whole.
  std::string mainlineResult() const;

  // A new game; false (and no change) when the FEN cannot be set up.
  bool reset(std::string_view rootFen = chess::kStartFen, std::optional<Headers> headers = std::nullopt);
  // Adopts the tree; false (and no change) when its root FEN cannot be set up.
  bool load(MoveTree tree, Headers headers, GameLoadOptions options = {});

  StoredJson toJSON() const;
  // None when the record cannot be used, including any illegal move. Never throws.
  static std::optional<GameState> fromJSON(const StoredJson& record, GameContext context);

 private:
  GameState(GameContext context, MoveTree tree, Headers headers, chess::Position position);

  // The node of this tree that `node` refers to, or null when it is not one of its live nodes.
  GameNode* own(const GameNode& node);
  void setCurrent(GameNode& node, ChangeKind kind);
  void rebuildPosition();
  // Forgets what was worked out from the kept position; every change of `chess_` calls it.
  void positionChanged() { outcome_.reset(); }
  void fillFens() const;
  void changed(ChangeKind kind) { events_.emit(kChangeEvent, kind); }

  GameContext context_;
  EventChannel<ChangeKind> events_;
  MoveTree tree_;
  GameNode* current_;
  Headers headers_;
  std::string gameId_;
  std::int64_t version_ = 0;
  std::optional<ManualResult> manualResult_;
  chess::Position chess_;
  mutable std::optional<std::optional<chess::Outcome>> outcome_;
  // By node id; empty where not worked out yet. A node's FEN never changes while it lives, except its
  // castling field when the castling mode changes, which empties them all.
  mutable std::vector<std::string> fens_;
  mutable std::optional<chess::Setup> rootSetup_;
};

}  // namespace quorvel::game
