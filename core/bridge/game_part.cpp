/*
 * Turns a GameState into the game part as JSON: its headers, identity and result fields, and a
 * flat list of nodes. Each node is written by nodeJson together with the FEN that fenAt gives for
 * it, and any evaluation is nested through evalJson and scoreJson. The root is written first, then
 * each node in the order allNodes returns them. The output only reads the state; nothing in it is
 * changed.
 */
#include "core/bridge/game_part.h"

#include <cmath>
#include <string>

namespace quorvel::core {
namespace {

StoredJson scoreJson(const chess::Score& score) {
  // A centipawn score carries only its cp value. A mate score carries its mate count and, when a
  // winner is known, the winner as a one-letter text.
  if (score.kind == chess::Score::Kind::Cp) return StoredJson{{"kind", "cp"}, {"cp", score.cp}};
  StoredJson json{{"kind", "mate"}, {"mate", score.mate}};
  if (score.winner) json["winner"] = std::string(1, *score.winner);
  return json;
}

StoredJson evalJson(const game::Evaluation& evaluation) {
  StoredJson json{{"score", scoreJson(evaluation.score)}, {"depth", evaluation.depth}};
  // The best move and the second score are written only when the evaluation has them; depth is
  // always written.
  if (evaluation.bestUci) json["best"] = *evaluation.bestUci;
  if (evaluation.second) json["second"] = scoreJson(*evaluation.second);
  return json;
}

// JSON has no NaN or infinity; such a value is left out rather than written as null.
void putFinite(StoredJson& json, const char* name, const std::optional<double>& value) {
  // A missing value and a NaN or infinite value both leave the key out entirely.
  if (value && std::isfinite(*value)) json[name] = *value;
}

StoredJson nodeJson(const game::GameNode& node, const std::string& fen) {
  StoredJson children = StoredJson::array();
  for (const game::GameNode* child : node.children()) children.push_back(child->id());
  StoredJson json{{"id", node.id()},
                  {"parent", node.parent() ? StoredJson(node.parent()->id()) : StoredJson()},
                  {"children", std::move(children)},
                  {"ply", node.ply()},
                  {"fen", fen}};
  // The root has no move, so it stops at id, links, ply and FEN. Every move field below exists
  // only on non-root nodes.
  if (node.isRoot()) return json;
  json["san"] = node.san;
  json["uci"] = node.uci();
  json["from"] = node.from();
  json["to"] = node.to();
  // The promotion piece and the colour are written as one-letter texts. The promotion is absent on
  // any move that does not promote.
  if (const auto promotion = node.promotion()) json["promotion"] = std::string(1, *promotion);
  json["color"] = std::string(1, node.color);
  json["moveNumber"] = node.moveNumber;
  json["capture"] = node.capture();
  json["check"] = node.check();
  json["checkmate"] = node.checkmate();
  json["castle"] = node.castle();
  if (node.comment) json["comment"] = *node.comment;
  if (node.nags) json["nags"] = *node.nags;
  if (node.category) json["category"] = *node.category;
  putFinite(json, "cpLoss", node.cpLoss);
  putFinite(json, "accuracy", node.accuracy);
  if (node.eval) json["eval"] = evalJson(*node.eval);
  if (node.clk) json["clk"] = *node.clk;
  return json;
}

}  // namespace

StoredJson gamePart(const game::GameState& state) {
  StoredJson headers = StoredJson::object();
  for (const auto& [tag, value] : state.headers()) headers[tag] = value;
  StoredJson nodes = StoredJson::array();
  // The root is pushed before the loop, so it always sits at index 0 of the node list.
  nodes.push_back(nodeJson(state.tree().root(), state.fenAt(state.tree().root())));
  for (const game::GameNode* node : state.tree().allNodes())
    nodes.push_back(nodeJson(*node, state.fenAt(*node)));
  return StoredJson{{"version", state.version()},
                    {"gameId", state.gameId()},
                    {"headers", std::move(headers)},
                    {"chess960", state.chess960()},
                    {"mainlineResult", state.mainlineResult()},
                    {"nodes", std::move(nodes)}};
}

}  // namespace quorvel::core
