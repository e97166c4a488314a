/*
 * Holds one game: a move tree, a cursor on its current node, the position at that cursor, the
 * headers and a recorded result. Moves and navigation shift the cursor and walk the kept position
 * along with it. Edits reach tree nodes through own(), which refuses nodes the tree does not
 * contain. Most edits bump version_ and announce a ChangeKind through changed(). The FEN and
 * root-setup caches are filled lazily and dropped on reset, on load, and when the castling mode
 * changes.
 */
#include "game/game_state.h"

#include <utility>

#include "chess/move_text.h"
#include "chess/outcome.h"
#include "game/annotations.h"
#include "game/game_end.h"
#include "game/position_walk.h"

namespace quorvel::game {
namespace {

bool isSide(char side) {
  return side == 'w' || side == 'b';
}

// A missing Variant header reads as an empty variant name.
bool variantIsChess960(const Headers& headers) {
  return chess::isChess960Variant(headers.get("Variant").value_or(""));
}

}  // namespace

// Only the date comes from the caller; every other tag has a fixed default.
Headers defaultHeaders(std::string_view date) {
  return Headers{{"Event", "Partita casuale"},
                 {"Site", "Quorvel GUI"},
                 {"Date", std::string(date)},
                 {"Round", "-"},
                 {"White", "Bianco"},
                 {"Black", "Nero"},
                 {"Result", "*"}};
}

GameState::GameState(GameContext context)
    : GameState(context, MoveTree(chess::kStartFen), defaultHeaders(context.today()), chess::Position()) {}

// current_ points into tree_ after the move, and gameId_ calls context_, so both rely on tree_ and
// context_ being initialised first.
GameState::GameState(GameContext context, MoveTree tree, Headers headers, chess::Position position)
    : context_(std::move(context)),
      tree_(std::move(tree)),
      current_(&tree_.root()),
      headers_(std::move(headers)),
      gameId_(context_.newGameId()),
      chess_(std::move(position)) {}

std::optional<GameState> GameState::create(GameContext context, std::string_view rootFen,
                                           std::optional<Headers> headers) {
  // The chosen headers' Variant decides whether the root FEN is read as Chess960; an unreadable
  // FEN gives no state.
  Headers chosen = headers ? std::move(*headers) : defaultHeaders(context.today());
  auto position = positionFor(rootFen, variantIsChess960(chosen));
  if (!position) return std::nullopt;
  return GameState(std::move(context), MoveTree(rootFen), std::move(chosen), std::move(*position));
}

bool GameState::chess960() const {
  return variantIsChess960(headers_);
}

int GameState::plies() const {
  // One less than the mainline's entries, e.g. 5 entries give 4 plies.
  return static_cast<int>(tree_.mainline().size()) - 1;
}

bool GameState::atMainlineEnd() const {
  return current_->children().empty() && MoveTree::isOnMainline(*current_);
}

chess::DestMap GameState::dests() const {
  return chess::legalDests(chess_);
}

chess::LegalTargets GameState::targets() const {
  return chess::legalTargets(chess_);
}

const std::optional<chess::Outcome>& GameState::outcome() const {
  // Computed on first call and kept, so the returned reference refers to the cached value.
  if (!outcome_) outcome_ = chess::outcome(chess_);
  return *outcome_;
}

bool GameState::isPromotion(std::string_view from, std::string_view to) const {
  const auto origin = chess::parseSquare(from);
  if (!origin) return false;
  chess::MoveList legal;
  chess_.legalMoves(legal, *origin);
  for (const chess::Move& move : legal) {
    // A promotion yields several legal moves to the same square; one match is enough.
    if (move.is(chess::kPromotion) && chess::targetSquareName(move, chess_.castling960()) == to) return true;
  }
  return false;
}

GameNode* GameState::own(const GameNode& node) {
  // Returns the tree's own node for that id, or null when the tree does not contain the node;
  // every edit does nothing on null.
  return tree_.contains(node) ? tree_.get(node.id()) : nullptr;
}

const std::string& GameState::fenAt(const GameNode& node) const {
  // Any node outside the tree gets this shared empty string.
  static const std::string kNone;
  if (!tree_.contains(node)) return kNone;
  const auto id = static_cast<std::size_t>(node.id());
  // Grows the cache to cover every id issued so far, so ids of newly added nodes index safely.
  if (fens_.size() < static_cast<std::size_t>(tree_.nextId()))
    fens_.resize(static_cast<std::size_t>(tree_.nextId()));
  // An empty entry means not yet computed. The root and the current node are filled directly; any
  // other miss fills every node at once.
  if (fens_[id].empty()) {
    if (node.isRoot()) {
      fens_[id] = tree_.rootFen();
    } else if (&node == current_) {
      fens_[id] = chess_.fen();
    } else {
      fillFens();
    }
  }
  return fens_[id];
}

void GameState::fillFens() const {
  // Walks a copy of the kept position from the cursor back to the root, then on from node to node
  // in allNodes order, so each walk covers only the gap from the last node reached.
  chess::Position position = chess_;
  walkPosition(position, *current_, tree_.root());
  const GameNode* at = &tree_.root();
  fens_[static_cast<std::size_t>(at->id())] = tree_.rootFen();
  for (const GameNode* node : tree_.allNodes()) {
    std::string& fen = fens_[static_cast<std::size_t>(node->id())];
    // Known entries are skipped, and the next walk starts from the last node actually reached.
    if (!fen.empty()) continue;
    walkPosition(position, *at, *node);
    at = node;
    fen = position.fen();
  }
}

const GameNode* GameState::move(std::string_view from, std::string_view to, std::optional<char> promotion) {
  // The kept position is the current node's: the move is read, played and described on it.
  auto played =
      chess::playCoordinate(chess_, chess::CoordinateMove{std::string(from), std::string(to), promotion});
  if (!played) return nullptr;
  positionChanged();
  const int idsBefore = tree_.nextId();
  // version_ grows only when addChild issued a new id; a move that creates no new node leaves the
  // version as it was.
  GameNode& node = tree_.addChild(*current_, played->move, std::move(played->san), chess_.castling960());
  if (tree_.nextId() != idsBefore) ++version_;
  // Any move clears a recorded resignation or timeout.
  manualResult_.reset();
  current_ = &node;
  changed(ChangeKind::Move);
  return &node;
}

const GameNode* GameState::moveUci(std::string_view uci) {
  // Text shorter than two squares, e.g. "e2e", is refused before parsing.
  if (uci.size() < 4) return nullptr;
  const chess::CoordinateMove parsed = chess::parseUci(uci);
  return move(parsed.from, parsed.to, parsed.promotion);
}

const GameNode* GameState::moveUciLine(const std::vector<std::string>& ucis) {
  const GameNode* last = nullptr;
  for (const std::string& uci : ucis) {
    last = moveUci(uci);
    // Stops at the first illegal move; the moves before it stay played.
    if (last == nullptr) return nullptr;
  }
  return last;
}

void GameState::setCurrent(GameNode& node, ChangeKind kind) {
  GameNode* previous = current_;
  current_ = &node;
  // Walks the kept position from the old node to the new one instead of rebuilding it from the
  // root.
  walkPosition(chess_, *previous, node);
  positionChanged();
  changed(kind);
}

void GameState::rebuildPosition() {
  // If the current node's position cannot be set up, the old position is kept.
  if (auto position = positionAt(tree_, *current_, chess960())) chess_ = std::move(*position);
  positionChanged();
}

void GameState::goTo(const GameNode& node) {
  GameNode* target = own(node);
  // Going to the node that is already current announces nothing.
  if (target != nullptr && target != current_) setCurrent(*target, ChangeKind::Nav);
}

void GameState::back() {
  if (current_->parent() != nullptr) setCurrent(*current_->parent(), ChangeKind::Nav);
}

void GameState::forward() {
  if (!current_->children().empty()) setCurrent(*current_->children().front(), ChangeKind::Nav);
}

void GameState::toStart() {
  goTo(tree_.root());
}

void GameState::toEnd() {
  goTo(MoveTree::lineEnd(*current_));
}

void GameState::deleteNode(const GameNode& node) {
  GameNode* target = own(node);
  if (target == nullptr || target->isRoot()) return;
  // If the removed node is the cursor or one of its ancestors, the cursor moves to its parent
  // first, so it never points into the removed branch.
  for (const GameNode* at = current_; at != nullptr; at = at->parent()) {
    if (at == target) {
      current_ = target->parent();
      break;
    }
  }
  tree_.remove(*target);
  ++version_;
  manualResult_.reset();
  // Rebuilt because the cursor may have moved.
  rebuildPosition();
  changed(ChangeKind::Tree);
}

void GameState::promoteVariation(const GameNode& node) {
  GameNode* target = own(node);
  if (target == nullptr || target->isRoot()) return;
  tree_.promote(*target);
  ++version_;
  changed(ChangeKind::Tree);
}

void GameState::setComment(const GameNode& node, std::string_view text) {
  GameNode* target = own(node);
  // The root takes no comment. Because the text is cleaned first, "  {x}  " and "x" count as the
  // same comment and change nothing.
  if (target == nullptr || target->isRoot()) return;
  std::string cleaned = cleanComment(text);
  if (cleaned == target->comment.value_or("")) return;
  // An empty cleaned text removes the comment rather than storing an empty one.
  if (cleaned.empty()) {
    target->comment.reset();
  } else {
    target->comment = std::move(cleaned);
  }
  ++version_;
  changed(ChangeKind::Tree);
}

void GameState::setAnnotation(const GameNode& node, std::optional<int> glyph) {
  GameNode* target = own(node);
  // A given glyph must be positive; no glyph clears the move-quality glyph and keeps the other
  // NAGs.
  if (target == nullptr || target->isRoot() || (glyph && *glyph <= 0)) return;
  const std::vector<int> old = target->nags.value_or(std::vector<int>{});
  std::vector<int> updated = withMoveGlyph(old, glyph);
  if (updated == old) return;
  if (updated.empty()) {
    target->nags.reset();
  } else {
    target->nags = std::move(updated);
  }
  ++version_;
  changed(ChangeKind::Tree);
}

bool GameState::setEval(const GameNode& node, const Evaluation& evaluation) {
  GameNode* target = own(node);
  if (target == nullptr) return false;
  // A shallower evaluation never overwrites a deeper one, and equal depth replaces it. No version
  // bump or change event follows.
  if (target->eval && target->eval->depth > evaluation.depth) return false;
  target->eval = evaluation;
  return true;
}

void GameState::replaceEval(const GameNode& node, const Evaluation& evaluation) {
  if (GameNode* target = own(node)) target->eval = evaluation;
}

void GameState::setClassification(const GameNode& node, std::string_view category, double cpLoss,
                                  double accuracy) {
  GameNode* target = own(node);
  if (target == nullptr || target->isRoot()) return;
  target->category = std::string(category);
  target->cpLoss = cpLoss;
  target->accuracy = accuracy;
  // Bumps the version but announces no change.
  ++version_;
}

void GameState::clearClassifications() {
  for (GameNode* node : tree_.allNodes()) {
    node->category.reset();
    node->cpLoss.reset();
    node->accuracy.reset();
  }
  ++version_;
}

void GameState::setClock(const GameNode& node, long long ms) {
  GameNode* target = own(node);
  if (target == nullptr || target->isRoot()) return;
  // Negative times are stored as 0, e.g. -250 gives 0.
  target->clk = ms < 0 ? 0 : ms;
}

void GameState::resign(char side) {
  if (!isSide(side)) return;
  // The resigning side loses, so 'w' gives 0-1.
  manualResult_ = ManualResult{side == 'w' ? "0-1" : "1-0", "resign", std::nullopt};
  ++version_;
  changed(ChangeKind::Result);
}

void GameState::timeout(char side) {
  if (!isSide(side)) return;
  // Decided on the kept position, so the current node's material counts.
  manualResult_ = timeoutResult(chess_, side);
  ++version_;
  changed(ChangeKind::Result);
}

void GameState::setHeader(std::string_view tag, std::string_view value) {
  const bool wasChess960 = chess960();
  headers_.set(tag, value);
  // The castling mode of the kept position follows the Variant header.
  if (chess960() != wasChess960) {
    // FENs depend on the castling mode, so the cache is dropped and the kept position is rebuilt.
    fens_.clear();
    rebuildPosition();
  }
  changed(ChangeKind::Headers);
}

// Same as setHeader, but announces no change.
void GameState::replaceHeaders(Headers headers) {
  const bool wasChess960 = chess960();
  headers_ = std::move(headers);
  if (chess960() != wasChess960) {
    fens_.clear();
    rebuildPosition();
  }
}

const chess::Setup& GameState::rootSetup() const {
  // Read once from the root FEN and cached until the next reset or load.
  if (!rootSetup_) rootSetup_ = chess::readAcceptedFen(rootFen());
  return *rootSetup_;
}

GameStatus GameState::status() const {
  // A rules ending outranks a recorded result.
  if (const auto& ending = outcome()) return endingStatus(*ending, chess_.inCheck());
  GameStatus status;
  status.check = chess_.inCheck();
  // A recorded result shows only while the cursor stands at the mainline's end.
  if (manualResult_ && atMainlineEnd()) {
    status = manualEnding(*manualResult_);
    status.check = chess_.inCheck();
  }
  return status;
}

std::string GameState::mainlineResult() const {
  const GameNode& end = MoveTree::lineEnd(tree_.root());
  std::optional<chess::Outcome> ending;
  // Priority order: the rules' ending at the mainline's end (cached when that node is current),
  // then a recorded result, then a decisive Result header, and otherwise "*".
  if (&end == current_) {
    ending = outcome();
  } else if (const auto position = positionAt(tree_, end, chess960())) {
    ending = chess::outcome(*position);
  }
  if (ending) return std::string(chess::resultText(*ending));
  if (manualResult_) return manualResult_->result;
  const std::string header = headers_.get("Result").value_or("*");
  if (header == "1-0" || header == "0-1" || header == "1/2-1/2") return header;
  return "*";
}

bool GameState::reset(std::string_view rootFen, std::optional<Headers> headers) {
  Headers chosen = headers ? std::move(*headers) : defaultHeaders(context_.today());
  auto position = positionFor(rootFen, variantIsChess960(chosen));
  // On an unreadable FEN, nothing changes and the call returns false.
  if (!position) return false;
  tree_ = MoveTree(rootFen);
  fens_.clear();
  rootSetup_.reset();
  current_ = &tree_.root();
  headers_ = std::move(chosen);
  gameId_ = context_.newGameId();
  manualResult_.reset();
  chess_ = std::move(*position);
  positionChanged();
  ++version_;
  changed(ChangeKind::Reset);
  return true;
}

bool GameState::load(MoveTree tree, Headers headers, GameLoadOptions options) {
  // The target is resolved in the incoming tree before that tree is moved in.
  GameNode& target = options.path ? tree.nodeAtPath(*options.path) : tree.root();
  auto position = positionAt(tree, target, variantIsChess960(headers));
  // A target whose position cannot be set up rejects the load and leaves the state as it was.
  if (!position) return false;
  // Nodes live on the heap, so `target` stays valid as the tree moves in.
  tree_ = std::move(tree);
  fens_.clear();
  rootSetup_.reset();
  current_ = &target;
  headers_ = std::move(headers);
  // Keeps a given id or else issues a new one; the recorded result comes from the options.
  gameId_ = options.id ? std::move(*options.id) : context_.newGameId();
  manualResult_ = std::move(options.manual);
  chess_ = std::move(*position);
  positionChanged();
  ++version_;
  changed(ChangeKind::Reset);
  return true;
}

}  // namespace quorvel::game
