/*
 * Turns the controller's game, the review's full-analysis state and the engine's readiness into
 * the JSON parts the review views draw. kLooks is the one table of per-category glyph, colours,
 * chart flag and badness, and lookOf finds an entry by category name for the feedback line, badge,
 * chart and summary alike. reviewPart gathers the accuracy bars, feedback line, board badge and
 * evaluation chart from the current state on each call. fullAnalysisPart gives the panel's
 * progress, run or cancel button, depth control and summary table, or null when the core has no
 * review.
 */
#include "core/bridge/review_parts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "analysis/evaluation_scale.h"
#include "analysis/game_summary.h"
#include "analysis/move_classification.h"
#include "chess/notation.h"
#include "core/settings/settings_table.h"

namespace quorvel::core {
namespace {

// How each category looks: its glyph on the badge and the feedback line, the badge colour, and the colour
// of its dot in the summary table and its mark on the chart (CSS colours; `var(--…)` follows the theme).
struct CategoryLook {
  // Matched by lookOf against a node's category string.
  std::string_view category;
  std::string_view glyph;
  std::string_view badgeColour;
  std::string_view markColour;
  // When true, the chart point of a move in this category carries markColour; otherwise its mark
  // is null.
  bool onChart;
  // When true, the feedback line adds the move's centipawn loss and, if one can be found, the
  // engine's better move.
  bool bad;
};

// summaryJson labels row i with entry i and fills it with counts[i] of each side, so reordering
// these entries changes which count each label shows.
constexpr std::array<CategoryLook, 8> kLooks{{
    {"brilliant", "!!", "#1baca6", "#1baca6", true, false},
    {"great", "!", "#5c8bb0", "#5c8bb0", true, false},
    {"best", "★", "#3fa34d", "var(--good)", false, false},
    {"good", "✓", "#6f9f4a", "#7ec27a", false, false},
    {"inaccuracy", "?!", "#d4a72c", "#e2c04b", false, true},
    {"mistake", "?", "#e07b29", "#f0883e", true, true},
    {"miss", "✗", "#c0577a", "#c0577a", true, true},
    {"blunder", "??", "#d63c36", "var(--danger)", true, true},
}};

// A linear search over the eight entries; no category and an unknown name both give null, which
// every caller treats as unclassified.
const CategoryLook* lookOf(const std::optional<std::string>& category) {
  if (!category) return nullptr;
  for (const CategoryLook& look : kLooks) {
    if (look.category == *category) return &look;
  }
  return nullptr;
}

// Shown wherever a value is missing: an accuracy, a percentage or an average loss.
constexpr std::string_view kNone = "–";
constexpr std::string_view kAccuracyTooltip = "Accuratezza media (su 100) delle mosse classificate";
constexpr std::string_view kChartEmpty = "Nessuna valutazione: attiva l'analisi o analizza la partita";
constexpr std::string_view kChartTooltip = "Clicca per saltare a una mossa";
constexpr std::string_view kRootHint = "Muovi un pezzo: ti dirò subito che tipo di mossa è.";

// One digit after the point, e.g. 87.46 gives "87.5"; snprintf truncates rather than writing past
// the buffer.
std::string oneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// "12. Nf3" for White, "12... Nf6" for Black.
std::string moveText(const game::GameNode& node) {
  // The number is the node's own move number; 'w' picks ". ", any other colour "... ".
  return std::to_string(node.moveNumber) + (node.color == 'w' ? ". " : "... ") + node.san;
}

// A missing or empty tag falls back, e.g. no White header gives "Bianco".
std::string headerName(const game::GameState& state, std::string_view tag, std::string_view fallback) {
  std::optional<std::string> name = state.headers().get(tag);
  return name && !name->empty() ? *name : std::string(fallback);
}

// Without an accuracy the side gets the dash, zero fill and a null colour. Otherwise fill is
// clamped to 0..100 and hue is round(accuracy × 1.2), running from red at 0 to green at 120; e.g.
// 87.5 gives hue 105. The value text uses the unclamped accuracy.
StoredJson accuracySide(std::string name, const analysis::SideSummary& side) {
  if (!side.accuracy) {
    return StoredJson{{"name", std::move(name)}, {"value", kNone}, {"fill", 0}, {"colour", nullptr}};
  }
  const double accuracy = std::clamp(*side.accuracy, 0.0, 100.0);
  const long hue = std::lround(accuracy * 1.2);
  return StoredJson{{"name", std::move(name)},
                    {"value", oneDecimal(*side.accuracy)},
                    {"fill", accuracy},
                    {"colour", "hsl(" + std::to_string(hue) + ", 62%, 46%)"}};
}

StoredJson accuracyJson(const AppController& controller) {
  const game::GameState& state = controller.game();
  // The summary covers only the path to the current node, so stepping back to an earlier move
  // counts only the moves up to it.
  const analysis::GameSummary summary = analysis::summarize(state.tree().pathTo(state.current()));
  return StoredJson{{"tooltip", kAccuracyTooltip},
                    {"white", accuracySide(headerName(state, "White", "Bianco"), summary.white)},
                    {"black", accuracySide(headerName(state, "Black", "Nero"), summary.black)}};
}

// The engine's better move at the parent, in notation, when it converts there.
std::optional<std::string> betterMove(const game::GameState& state, const game::GameNode& node) {
  const game::GameNode* parent = node.parent();
  // Needs the parent's evaluation and its best move; sanLine converts that single UCI move from
  // the parent's FEN, and an empty result gives nothing.
  if (!parent || !parent->eval || !parent->eval->bestUci) return std::nullopt;
  const std::vector<chess::SanLineEntry> line =
      chess::sanLine(state.fenAt(*parent), {*parent->eval->bestUci}, 1);
  if (line.empty()) return std::nullopt;
  return line.front().san;
}

StoredJson feedbackJson(const AppCore& core) {
  const AppController& controller = core.controller();
  const game::GameNode& current = controller.game().current();
  const Settings& settings = controller.settings().get();
  // hidden follows trainingOpen, so the line steps aside while training is open; the defaults
  // stand for kind "empty".
  StoredJson json{{"hidden", controller.trainingOpen()},
                  {"kind", "empty"},
                  {"badge", nullptr},
                  {"move", ""},
                  {"label", ""},
                  {"detail", ""},
                  {"text", ""},
                  {"spinner", false}};
  // At the root there is no move to judge: only the hint, and only while liveReview is on.
  if (current.isRoot()) {
    if (settings.liveReview) {
      json["kind"] = "hint";
      json["text"] = kRootHint;
    }
    return json;
  }
  if (const CategoryLook* look = lookOf(current.category)) {
    json["kind"] = "classified";
    json["badge"] = StoredJson{{"glyph", look->glyph}, {"colour", look->badgeColour}};
    json["move"] = moveText(current);
    json["label"] = analysis::categoryLabel(look->category);
    if (look->bad) {
      // The loss is rounded and a missing cpLoss reads as 0; e.g. 143.6 with a better move gives "
      // (−144 cp · meglio era Nf3)".
      std::string detail = " (−" + std::to_string(std::lround(current.cpLoss.value_or(0))) + " cp";
      if (auto better = betterMove(controller.game(), current)) detail += " · meglio era " + *better;
      json["detail"] = detail + ")";
    }
    return json;
  }
  // An unclassified move shows the pending spinner only while live review is on and an engine is
  // ready; otherwise the line stays empty.
  const EngineJobs* jobs = core.engineJobs();
  if (settings.liveReview && jobs && jobs->engineReady()) {
    json["kind"] = "pending";
    json["text"] = "Valutazione di " + moveText(current) + "…";
    json["spinner"] = true;
  }
  return json;
}

StoredJson badgeJson(const AppController& controller) {
  const game::GameNode& current = controller.game().current();
  const CategoryLook* look = lookOf(current.category);
  const std::string to = current.to();
  // Null during training, at the root, for an unclassified move, or when the destination is not a
  // two-character square.
  if (controller.trainingOpen() || current.isRoot() || !look || to.size() != 2) return nullptr;
  // For "e4" file is 4 and rank 4: with White at the bottom column 4 and row 4 (8 − 4); with Black
  // column 3 (7 − 4) and row 3 (4 − 1).
  const int file = to[0] - 'a';
  const int rank = to[1] - '0';
  const bool white = controller.orientation() == Orientation::White;
  return StoredJson{{"square", to},
                    {"column", white ? file : 7 - file},
                    {"row", white ? 8 - rank : rank - 1},
                    {"glyph", look->glyph},
                    {"colour", look->badgeColour},
                    {"label", analysis::categoryLabel(look->category)}};
}

// The index on the main line of the node, or of its nearest ancestor there.
std::size_t mainlineIndex(const game::GameNode& node) {
  // Climbs parents until it reaches a main-line node, so a side-line move is placed at the
  // main-line point it branched from and the chart marker stays on the line it draws.
  const game::GameNode* at = &node;
  while (!game::MoveTree::isOnMainline(*at)) at = at->parent();
  return static_cast<std::size_t>(at->ply());
}

StoredJson chartJson(const AppController& controller) {
  const game::GameState& state = controller.game();
  const std::vector<const game::GameNode*> line = state.tree().mainline();
  StoredJson points = StoredJson::array();
  StoredJson labels = StoredJson::array();
  StoredJson nodes = StoredJson::array();
  // Every main-line node gets a label and an id, but only evaluated nodes get a point, so each
  // point carries its own index and points may skip indices.
  for (std::size_t i = 0; i < line.size(); ++i) {
    const game::GameNode& node = *line[i];
    std::string label = node.isRoot() ? "Posizione iniziale" : moveText(node);
    if (node.eval) {
      label += " · " + analysis::scoreText(node.eval->score);
      const CategoryLook* look = lookOf(node.category);
      points.push_back(
          StoredJson{{"index", i},
                     {"win", analysis::winPercent(node.eval->score)},
                     {"mark", look && look->onChart ? StoredJson(look->markColour) : StoredJson()}});
    }
    labels.push_back(std::move(label));
    nodes.push_back(node.id());
  }
  // Null when the main line holds no moves beyond the root.
  const StoredJson current = line.size() > 1 ? StoredJson(mainlineIndex(state.current())) : StoredJson();
  return StoredJson{{"count", line.size()},      {"points", std::move(points)}, {"labels", std::move(labels)},
                    {"nodes", std::move(nodes)}, {"current", current},          {"emptyText", kChartEmpty},
                    {"tooltip", kChartTooltip}};
}

// E.g. 92.34 gives "92.3%".
std::string percentText(const std::optional<double>& value) {
  return value ? oneDecimal(*value) + "%" : std::string(kNone);
}

// E.g. 37.6 gives "38 cp".
std::string lossText(const std::optional<double>& value) {
  return value ? std::to_string(std::lround(*value)) + " cp" : std::string(kNone);
}

// Two fixed rows, accuracy and average loss, then one row per category in kLooks order with its
// mark colour as the dot.
StoredJson summaryJson(const analysis::GameSummary& summary) {
  StoredJson rows = StoredJson::array();
  rows.push_back(StoredJson{{"label", "Accuratezza"},
                            {"bold", true},
                            {"colour", nullptr},
                            {"white", percentText(summary.white.accuracy)},
                            {"black", percentText(summary.black.accuracy)}});
  rows.push_back(StoredJson{{"label", "Perdita media"},
                            {"bold", false},
                            {"colour", nullptr},
                            {"white", lossText(summary.white.avgCpLoss)},
                            {"black", lossText(summary.black.avgCpLoss)}});
  for (std::size_t i = 0; i < kLooks.size(); ++i) {
    rows.push_back(StoredJson{{"label", analysis::categoryLabel(kLooks[i].category)},
                              {"bold", false},
                              {"colour", kLooks[i].markColour},
                              {"white", std::to_string(summary.white.counts[i])},
                              {"black", std::to_string(summary.black.counts[i])}});
  }
  // The first column header is empty, above the row labels.
  return StoredJson{{"columns", StoredJson::array({"", "Bianco", "Nero"})}, {"rows", std::move(rows)}};
}

}  // namespace

StoredJson fullAnalysisPart(const AppCore& core) {
  const AppController& controller = core.controller();
  const GameReview* review = core.review();
  // Without a review the panel part is null.
  if (review == nullptr) return nullptr;
  const FullAnalysisState& state = review->fullAnalysis();
  const EngineJobs* jobs = core.engineJobs();
  // Engine readiness gates only starting a run; a running analysis can always be cancelled.
  const bool ready = jobs && jobs->engineReady();
  const SettingRange depths = findSetting("fullDepth")->range;
  StoredJson progress;
  if (state.running) {
    // E.g. done 3 of total 12 gives fraction 0.25 and label "3/12"; a total of 0 gives 0 instead
    // of dividing by zero.
    const double fraction = state.total > 0 ? static_cast<double>(state.done) / state.total : 0;
    progress = StoredJson{{"fraction", fraction},
                          {"label", std::to_string(state.done) + "/" + std::to_string(state.total)}};
  }
  // progress stays null while no run is going; the depth limits are truncated to int.
  return StoredJson{{"running", state.running},
                    {"done", state.done},
                    {"total", state.total},
                    {"progress", std::move(progress)},
                    {"button",
                     {{"label", state.running ? "Annulla analisi" : "Analizza partita intera"},
                      {"primary", !state.running},
                      {"enabled", state.running || ready},
                      {"command", state.running ? "cancelFullAnalysis" : "runFullAnalysis"}}},
                    {"depth",
                     {{"value", controller.settings().get().fullDepth},
                      {"min", int(depths.min)},
                      {"max", int(depths.max)},
                      {"step", int(depths.step)},
                      {"label", "Profondità analisi partita"},
                      {"tooltip", "Profondità usata per ogni posizione quando analizzi la partita intera"}}},
                    {"summary", state.summary ? summaryJson(*state.summary) : StoredJson()}};
}

// All four parts are rebuilt from the current state on each call.
StoredJson reviewPart(const AppCore& core) {
  const AppController& controller = core.controller();
  return StoredJson{{"accuracy", accuracyJson(controller)},
                    {"feedback", feedbackJson(core)},
                    {"badge", badgeJson(controller)},
                    {"chart", chartJson(controller)}};
}

}  // namespace quorvel::core
