/*
 * Turns reviewed games into output text. reviewedPgn sets the accuracy and ACPL headers on the
 * game and hands it to the PGN writer. jsonOpening, jsonGame and jsonClosing build one JSON
 * document piece by piece: jsonGame is called once per game, with first true only for the first,
 * between the other two. Each move's object pairs a main-line node with the position before it, so
 * that the engine's best move can also be given in SAN.
 */
#include "tools/cli/review_output.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "analysis/evaluation_scale.h"
#include "analysis/move_classification.h"
#include "chess/chess960.h"
#include "chess/notation.h"
#include "game/pgn_writer.h"
#include "game/position_walk.h"

namespace quorvel::cli {
namespace {

using Json = nlohmann::ordered_json;

std::string fixed(double value, int decimals) {
  char text[32];
  // %.*f rounds to the given decimals: fixed(-0.04, 1) prints "-0.0", which the check below turns
  // into "0.0", while "-0.4" keeps its sign.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // "-0.0" reads oddly for a figure that rounds to nothing.
  if (std::string_view(text).find_first_not_of("-0.") == std::string_view::npos && text[0] == '-') {
    // Skipping the first character drops only the minus sign.
    return text + 1;
  }
  return text;
}

double oneDecimal(double value) {
  // Rounds to one decimal, halves away from zero: 87.25 becomes 87.3.
  return std::round(value * 10) / 10;
}

// Erasing the tag when there is no figure means a value already in the game's headers is not
// carried into the output.
void setOrErase(game::Headers& headers, const char* tag, const std::optional<double>& value, int decimals) {
  if (value) {
    headers.set(tag, fixed(*value, decimals));
  } else {
    headers.erase(tag);
  }
}

Json scoreJson(const chess::Score& score) {
  Json json = Json::object();
  // A mate score carries the mate count, plus the winner's colour when known, in place of
  // centipawns.
  if (score.kind == chess::Score::Kind::Cp) {
    json["cp"] = score.cp;
  } else {
    json["mate"] = score.mate;
    if (score.winner) json["winner"] = std::string(1, *score.winner);
  }
  return json;
}

Json sideJson(const analysis::SideSummary& side) {
  Json counts = Json::object();
  // Entry i of side.counts pairs with kCategories[i], and the category's name is its key.
  for (std::size_t i = 0; i < analysis::kCategories.size(); ++i) {
    counts[std::string(analysis::kCategories[i])] = side.counts[i];
  }
  Json json = Json::object();
  json["moves"] = side.moves;
  // A missing figure is written as null rather than left out, so every side object has the same
  // keys.
  json["accuracy"] = side.accuracy ? Json(oneDecimal(*side.accuracy)) : Json(nullptr);
  json["avgCpLoss"] = side.avgCpLoss ? Json(oneDecimal(*side.avgCpLoss)) : Json(nullptr);
  json["counts"] = std::move(counts);
  return json;
}

// The engine's choice in the position before a move, in SAN as well as in coordinate form.
void addBestMove(Json& json, const game::GameNode& parent, const std::string& parentFen) {
  if (!parent.eval || !parent.eval->bestUci) return;
  json["bestUci"] = *parent.eval->bestUci;
  // The move is converted from the parent's FEN; when no SAN comes back, only bestUci is written.
  const auto line = chess::sanLine(parentFen, {*parent.eval->bestUci}, 1);
  if (!line.empty()) json["bestSan"] = line.front().san;
}

Json moveJson(const game::GameNode& node, const std::string& parentFen) {
  Json json = Json::object();
  json["ply"] = node.ply();
  json["moveNumber"] = node.moveNumber;
  json["color"] = std::string(1, node.color);
  json["san"] = node.san;
  json["uci"] = node.uci();
  if (node.eval) {
    json["eval"] = scoreJson(node.eval->score);
    json["evalText"] = analysis::scoreText(node.eval->score);
    json["depth"] = node.eval->depth;
  }
  // jsonGame passes only nodes after the root, so parent() always has a node to return.
  addBestMove(json, *node.parent(), parentFen);
  if (node.category) {
    json["category"] = *node.category;
    json["label"] = std::string(analysis::categoryLabel(*node.category));
  }
  // Rounded to whole centipawns: 12.5 becomes 13.
  if (node.cpLoss) json["cpLoss"] = std::llround(*node.cpLoss);
  if (node.accuracy) json["accuracy"] = oneDecimal(*node.accuracy);
  return json;
}

}  // namespace

std::string reviewedPgn(game::ReadGame& game, const ReviewSummary& summary) {
  // Accuracies get one decimal and ACPL whole centipawns, so an average loss of 23.6 is written as
  // "24".
  setOrErase(game.headers, kWhiteAccuracyTag, summary.white.accuracy, 1);
  setOrErase(game.headers, kBlackAccuracyTag, summary.black.accuracy, 1);
  setOrErase(game.headers, kWhiteAcplTag, summary.white.avgCpLoss, 0);
  setOrErase(game.headers, kBlackAcplTag, summary.black.avgCpLoss, 0);
  return game::writePgn(game.tree, game.headers, game.result);
}

std::string jsonOpening(int depth) {
  return "{\"depth\":" + std::to_string(depth) + ",\"games\":[\n";
}

std::string jsonGame(const ReviewedGame& reviewed, bool first) {
  Json json = Json::object();
  json["game"] = reviewed.number;
  // A game that could not be read has no game, and its object then holds only its number and
  // error.
  if (reviewed.game) {
    Json headers = Json::object();
    for (const auto& [tag, value] : reviewed.game->headers) headers[tag] = value;
    json["headers"] = std::move(headers);
    json["result"] = reviewed.game->result ? Json(*reviewed.game->result) : Json(nullptr);
  }
  if (reviewed.error) {
    json["error"] = *reviewed.error;
  } else if (reviewed.game && reviewed.summary) {
    const game::GameNode& root = reviewed.game->tree.root();
    if (root.eval) json["startEval"] = scoreJson(root.eval->score);
    Json moves = Json::array();
    const game::MoveTree& tree = reviewed.game->tree;
    const std::vector<const game::GameNode*> line = tree.mainline();
    // The Variant header decides whether the FENs along the line are built as Chess960.
    const bool chess960 = chess::isChess960Variant(reviewed.game->headers.get("Variant").value_or(""));
    const std::vector<std::string> fens = game::fensAlong(tree, line, chess960);
    // fens[i - 1] is the position before move i; stopping at the shorter list keeps both indices
    // in range.
    for (std::size_t i = 1; i < line.size() && i < fens.size(); ++i)
      moves.push_back(moveJson(*line[i], fens[i - 1]));
    json["moves"] = std::move(moves);
    json["summary"] =
        Json{{"w", sideJson(reviewed.summary->white)}, {"b", sideJson(reviewed.summary->black)}};
  }
  // Text from outside the program (headers) may hold ill-formed UTF-8: replaced, never fatal.
  return (first ? "" : ",\n") + json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string jsonClosing() {
  // Ends the games array and the outer object that jsonOpening began.
  return "\n]}\n";
}

}  // namespace quorvel::cli
