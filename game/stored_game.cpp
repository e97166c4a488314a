// The stored form of a game (format version 2; version 1 is still read): only the coordinate moves and
// the annotations are kept, every other move field is recomputed by replaying the moves on reading.

#include <cmath>
#include <limits>
#include <utility>

#include "chess/move_text.h"
#include "game/game_state.h"
#include "game/position_walk.h"

namespace quorvel::game {
namespace {

// Written as "v"; reading accepts 2 (a flat "nodes" list) and 1 (nested "root" children), and
// refuses a record with any other value.
constexpr int kFormatVersion = 2;

// ---- writing ----

StoredJson numberValue(double value) {
  // Whole values below 9e15 in size are stored as integers, so 35.0 is written as 35 while 35.5
  // stays a double. Every such double is an exact integer and fits in long long.
  if (std::trunc(value) == value && std::fabs(value) < 9.0e15) return static_cast<long long>(value);
  return value;
}

// Writes "kind" plus either "cp" or "mate"; "winner" is written only when set, as a one-letter
// string that sideValue reads back.
StoredJson scoreToJson(const chess::Score& score) {
  StoredJson json = StoredJson::object();
  if (score.kind == chess::Score::Kind::Cp) {
    json["kind"] = "cp";
    json["cp"] = score.cp;
  } else {
    json["kind"] = "mate";
    json["mate"] = score.mate;
    if (score.winner) json["winner"] = std::string(1, *score.winner);
  }
  return json;
}

// evaluationFromJson needs "s" and "d" on reading; "b" and "s2" are optional there.
StoredJson evaluationToJson(const Evaluation& evaluation) {
  StoredJson json = StoredJson::object();
  json["s"] = scoreToJson(evaluation.score);
  json["d"] = evaluation.depth;
  if (evaluation.bestUci) json["b"] = *evaluation.bestUci;
  if (evaluation.second) json["s2"] = scoreToJson(*evaluation.second);
  return json;
}

// "p" is the index of the parent in the stored list, or -1 for a move from the root. Non-finite
// loss and accuracy values are left out; finiteNumber would drop them on reading anyway.
StoredJson nodeToJson(const GameNode& node, int parentIndex) {
  StoredJson json = StoredJson::object();
  json["p"] = parentIndex;
  json["u"] = node.uci();
  if (node.eval) json["e"] = evaluationToJson(*node.eval);
  if (node.category) json["c"] = *node.category;
  if (node.cpLoss && std::isfinite(*node.cpLoss)) json["l"] = numberValue(*node.cpLoss);
  if (node.accuracy && std::isfinite(*node.accuracy)) {
    // Rounded to one decimal: 87.345 becomes 873.45, rounds to 873, and is stored as 87.3.
    json["a"] = numberValue(std::round(*node.accuracy * 10.0) / 10.0);
  }
  if (node.comment) json["m"] = *node.comment;
  if (node.nags && !node.nags->empty()) json["n"] = *node.nags;
  if (node.clk) json["k"] = *node.clk;
  return json;
}

// ---- reading: every value may be missing, of another type, or out of range ----

std::optional<long long> wholeNumber(const StoredJson& value) {
  // Accepts unsigned integers up to the long long maximum, signed integers, and floats without a
  // fraction: 3.0 gives 3, while 3.5, "3" and 1e19 give none. The 9e18 bound is below 2^63, so the
  // cast always fits.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return std::nullopt;
    return static_cast<long long>(number);
  }
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e18) {
      return static_cast<long long>(number);
    }
  }
  return std::nullopt;
}

std::optional<int> intNumber(const StoredJson& value) {
  const auto number = wholeNumber(value);
  // Narrows to int; a whole number such as 3e9 is refused rather than wrapped.
  if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(*number);
}

std::optional<double> finiteNumber(const StoredJson& value) {
  // Any numeric type counts, including integers; NaN and infinities are refused.
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

const StoredJson* member(const StoredJson& object, const char* key) {
  // Null when `object` is not an object or has no such key, so callers need not check the type
  // first.
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<char> sideValue(const StoredJson* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  const auto& text = value->get_ref<const std::string&>();
  if (text == "w" || text == "b") return text[0];
  return std::nullopt;
}

// Null for a missing input, an unknown kind, or a missing or non-int value. An unusable winner
// only leaves the winner unset and does not refuse the score.
std::optional<chess::Score> scoreFromJson(const StoredJson* json) {
  if (json == nullptr) return std::nullopt;
  const StoredJson* kind = member(*json, "kind");
  if (kind == nullptr || !kind->is_string()) return std::nullopt;
  if (*kind == "cp") {
    const StoredJson* cp = member(*json, "cp");
    const auto value = cp ? intNumber(*cp) : std::nullopt;
    if (!value) return std::nullopt;
    return chess::Score::centipawns(*value);
  }
  if (*kind == "mate") {
    const StoredJson* mate = member(*json, "mate");
    const auto value = mate ? intNumber(*mate) : std::nullopt;
    if (!value) return std::nullopt;
    return chess::Score::mateIn(*value, sideValue(member(*json, "winner")));
  }
  return std::nullopt;
}

// Score and depth are required; an unusable best move or second score is just left unset.
std::optional<Evaluation> evaluationFromJson(const StoredJson& json) {
  const auto score = scoreFromJson(member(json, "s"));
  const StoredJson* depthValue = member(json, "d");
  const auto depth = depthValue ? intNumber(*depthValue) : std::nullopt;
  if (!score || !depth) return std::nullopt;
  Evaluation evaluation{*score, *depth, std::nullopt, std::nullopt};
  if (const StoredJson* best = member(json, "b"); best && best->is_string()) {
    evaluation.bestUci = best->get<std::string>();
  }
  evaluation.second = scoreFromJson(member(json, "s2"));
  return evaluation;
}

// Optional annotations of an unusable type or value are left out; they never cost the game its moves.
void copyAnnotations(const StoredJson& element, GameNode& node) {
  if (const StoredJson* e = member(element, "e")) {
    if (auto evaluation = evaluationFromJson(*e)) node.eval = std::move(*evaluation);
  }
  if (const StoredJson* c = member(element, "c");
      c && c->is_string() && !c->get_ref<const std::string&>().empty()) {
    node.category = c->get<std::string>();
  }
  if (const StoredJson* l = member(element, "l")) {
    if (auto value = finiteNumber(*l)) node.cpLoss = *value;
  }
  if (const StoredJson* a = member(element, "a")) {
    if (auto value = finiteNumber(*a)) node.accuracy = *value;
  }
  if (const StoredJson* m = member(element, "m");
      m && m->is_string() && !m->get_ref<const std::string&>().empty()) {
    node.comment = m->get<std::string>();
  }
  if (const StoredJson* n = member(element, "n"); n && n->is_array() && !n->empty()) {
    std::vector<int> nags;
    for (const StoredJson& item : *n) {
      // Each NAG that is not a positive int is dropped on its own; if none are left, the field
      // stays unset.
      if (auto nag = intNumber(item); nag && *nag > 0) nags.push_back(*nag);
    }
    if (!nags.empty()) node.nags = std::move(nags);
  }
  if (const StoredJson* k = member(element, "k")) {
    // The clock must be finite, not negative and below 9e15; it is rounded to the nearest whole
    // number, so 1234.6 becomes 1235.
    if (auto value = finiteNumber(*k); value && *value >= 0 && *value < 9.0e15) {
      node.clk = static_cast<long long>(std::llround(*value));
    }
  }
}

// `element` points into the record, so the list is usable only while the record lives.
struct FlatElement {
  const StoredJson* element;
  long long parent;  // index into the flat list, -1 for the root
};

// Version 2: the list as stored; an element without a whole-number `p` is unusable.
std::optional<std::vector<FlatElement>> flattenVersion2(const StoredJson& nodes) {
  std::vector<FlatElement> flat;
  flat.reserve(nodes.size());
  for (const StoredJson& element : nodes) {
    const StoredJson* p = member(element, "p");
    const auto parent = p ? wholeNumber(*p) : std::nullopt;
    if (!parent) return std::nullopt;
    flat.push_back({&element, *parent});
  }
  return flat;
}

// Version 1: nested `ch` arrays, flattened in pre-order with an explicit stack.
std::vector<FlatElement> flattenVersion1(const StoredJson& rootChildren) {
  // Children are pushed last-first, so they pop first-first, giving a pre-order list where each
  // parent comes before its children. For root children [A, B] with A holding ch [C], the list is
  // A(-1), C(0), B(-1).
  std::vector<FlatElement> flat;
  std::vector<FlatElement> stack;
  for (auto child = rootChildren.rbegin(); child != rootChildren.rend(); ++child)
    stack.push_back({&*child, -1});
  while (!stack.empty()) {
    const FlatElement next = stack.back();
    stack.pop_back();
    const auto index = static_cast<long long>(flat.size());
    flat.push_back(next);
    const StoredJson* children = member(*next.element, "ch");
    if (children == nullptr || !children->is_array()) continue;
    for (auto child = children->rbegin(); child != children->rend(); ++child)
      stack.push_back({&*child, index});
  }
  return flat;
}

// Accepts only the results "1-0", "0-1" and "1/2-1/2" with the reasons "resign" or "timeout";
// anything else gives no manual result, but the game still loads.
std::optional<ManualResult> manualFromJson(const StoredJson* json) {
  if (json == nullptr) return std::nullopt;
  const StoredJson* result = member(*json, "result");
  const StoredJson* reason = member(*json, "reason");
  if (!result || !reason || !result->is_string() || !reason->is_string()) return std::nullopt;
  ManualResult manual{result->get<std::string>(), reason->get<std::string>(),
                      sideValue(member(*json, "drawnBy"))};
  const bool knownResult = manual.result == "1-0" || manual.result == "0-1" || manual.result == "1/2-1/2";
  const bool knownReason = manual.reason == "resign" || manual.reason == "timeout";
  if (!knownResult || !knownReason) return std::nullopt;
  return manual;
}

std::vector<int> pathFromJson(const StoredJson* json) {
  std::vector<int> path;
  if (json == nullptr || !json->is_array()) return path;
  // Stops at the first step that is not an int and keeps the steps before it: [0, 2, "x", 1] gives
  // [0, 2].
  for (const StoredJson& step : *json) {
    const auto index = intNumber(step);
    if (!index) break;
    path.push_back(*index);
  }
  return path;
}

}  // namespace

StoredJson GameState::toJSON() const {
  StoredJson record = StoredJson::object();
  record["v"] = kFormatVersion;
  record["id"] = gameId_;
  record["rootFen"] = rootFen();
  StoredJson headers = StoredJson::object();
  for (const auto& [tag, value] : headers_) headers[tag] = value;
  record["headers"] = std::move(headers);

  StoredJson nodes = StoredJson::array();
  // Slots are indexed by node id and sized by nextId. A root child gets -1; any other parent's
  // slot must already be filled, so allNodes has to list each parent before its children.
  std::vector<int> indexById(static_cast<std::size_t>(tree_.nextId()), -1);
  for (const GameNode* node : tree_.allNodes()) {
    const GameNode& parent = *node->parent();
    const int parentIndex = parent.isRoot() ? -1 : indexById[static_cast<std::size_t>(parent.id())];
    indexById[static_cast<std::size_t>(node->id())] = static_cast<int>(nodes.size());
    nodes.push_back(nodeToJson(*node, parentIndex));
  }
  record["nodes"] = std::move(nodes);
  record["path"] = MoveTree::indexPath(*current_);
  if (manualResult_) {
    StoredJson manual = StoredJson::object();
    manual["result"] = manualResult_->result;
    manual["reason"] = manualResult_->reason;
    if (manualResult_->drawnBy) manual["drawnBy"] = std::string(1, *manualResult_->drawnBy);
    record["manual"] = std::move(manual);
  }
  return record;
}

std::optional<GameState> GameState::fromJSON(const StoredJson& record, GameContext context) {
  try {
    const StoredJson* rootFen = member(record, "rootFen");
    const StoredJson* versionValue = member(record, "v");
    // "rootFen" must be a string and "v" must be present; the node layout is then chosen by the
    // version.
    if (rootFen == nullptr || !rootFen->is_string() || versionValue == nullptr) return std::nullopt;
    const auto version = wholeNumber(*versionValue);
    const StoredJson* nodes = member(record, "nodes");
    const StoredJson* rootChildren = member(record, "root");
    std::optional<std::vector<FlatElement>> flat;
    if (version == 2 && nodes && nodes->is_array()) {
      flat = flattenVersion2(*nodes);
    } else if (version == 1 && rootChildren && rootChildren->is_array()) {
      flat = flattenVersion1(*rootChildren);
    }
    if (!flat) return std::nullopt;

    // Headers start from the defaults for today, and only string values in the stored object
    // replace them.
    Headers headers = defaultHeaders(context.today());
    if (const StoredJson* stored = member(record, "headers"); stored && stored->is_object()) {
      for (const auto& [tag, value] : stored->items()) {
        if (value.is_string()) headers.set(tag, value.get_ref<const std::string&>());
      }
    }
    auto game =
        GameState::create(std::move(context), rootFen->get_ref<const std::string&>(), std::move(headers));
    if (!game) return std::nullopt;

    std::vector<GameNode*> built;
    built.reserve(flat->size());
    // One position walks the tree as it grows, from each node read to the next one's parent.
    chess::Position position = game->chess_;
    const GameNode* positionNode = &game->tree_.root();
    for (const FlatElement& entry : *flat) {
      const long long index = static_cast<long long>(built.size());
      // The parent must be -1 or an element already built: at index 3 it may be -1 to 2. This
      // keeps built[parent] valid and the tree acyclic.
      if (entry.parent < -1 || entry.parent >= index) return std::nullopt;
      GameNode& parent =
          entry.parent == -1 ? game->tree_.root() : *built[static_cast<std::size_t>(entry.parent)];
      const StoredJson* u = member(*entry.element, "u");
      // A move under 4 characters is refused before parsing; a coordinate move such as "e2e4"
      // names two squares.
      if (u == nullptr || !u->is_string() || u->get_ref<const std::string&>().size() < 4) return std::nullopt;
      walkPosition(position, *positionNode, parent);
      positionNode = &parent;
      auto played = chess::playCoordinate(position, chess::parseUci(u->get_ref<const std::string&>()));
      if (!played) return std::nullopt;  // an illegal move refuses the whole record
      // Only the coordinate move was stored; the move, SAN and castling form are recomputed from
      // the replayed position.
      GameNode& node =
          game->tree_.addChild(parent, played->move, std::move(played->san), position.castling960());
      positionNode = &node;
      copyAnnotations(*entry.element, node);
      built.push_back(&node);
    }

    if (const StoredJson* id = member(record, "id"); id && id->is_string()) {
      game->gameId_ = id->get<std::string>();
    }
    // The current node comes from the stored path, and the position is rebuilt only after current_
    // is set, so the two agree.
    game->current_ = &game->tree_.nodeAtPath(pathFromJson(member(record, "path")));
    game->rebuildPosition();
    game->manualResult_ = manualFromJson(member(record, "manual"));
    game->version_ = 0;
    return game;
  } catch (const std::exception&) {
    return std::nullopt;  // any other unusable value, or a record too large to hold
  }
}

}  // namespace quorvel::game
