/*
 * Builds the engine, analysis, clock, evaluation and play parts of the view state that the page
 * draws, each a JSON object read from the controller and, where present, the engine jobs, the game
 * review and the clock. The engine, analysis and clock parts are null when the program has no
 * engine jobs or no clock, so the page can leave those panels out. Every text the page shows here,
 * such as the status pill, notes, alerts and engine choice labels, is composed in Italian by this
 * code, so the page only places it.
 */
#include "core/bridge/engine_parts.h"

#include <cmath>
#include <cstdio>

#include "analysis/evaluation_scale.h"
#include "chess/notation.h"
#include "core/settings/settings_table.h"
#include "engine/time_control.h"

namespace quorvel::core {
namespace {

// Analysis lines are cut to this many moves when converted to SAN.
constexpr std::size_t kLineMoves = 14;

StoredJson optionalText(const std::optional<std::string>& text) {
  return text ? StoredJson(*text) : StoredJson();
}

StoredJson optionalSide(const std::optional<char>& side) {
  return side ? StoredJson(std::string(1, *side)) : StoredJson();
}

// Centipawn and mate scores carry different fields; winner appears only when the score names one,
// and text and sign come from the evaluation scale so the page formats nothing itself.
StoredJson scoreJson(const chess::Score& score) {
  StoredJson json = score.kind == chess::Score::Kind::Cp ? StoredJson{{"kind", "cp"}, {"cp", score.cp}}
                                                         : StoredJson{{"kind", "mate"}, {"mate", score.mate}};
  if (score.winner) json["winner"] = std::string(1, *score.winner);
  json["text"] = analysis::scoreText(score);
  json["sign"] = analysis::scoreSign(score);
  return json;
}

// Drops one trailing full stop so an engine message can sit mid-sentence before the alert's own
// stop; "not found." becomes "not found".
std::string withoutFinalStop(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// An empty tooltip leaves the key out instead of sending an empty text.
StoredJson choice(std::string_view value, std::string_view label, std::string_view tooltip = {}) {
  StoredJson json{{"value", value}, {"label", label}};
  if (!tooltip.empty()) json["tooltip"] = tooltip;
  return json;
}

// Every line count the "multiPv" setting allows.
StoredJson multiPvChoices() {
  const SettingRange range = findSetting("multiPv")->range;
  StoredJson counts = StoredJson::array();
  // Walks the setting's range by its step; a range of 1 to 5 with step 1 gives [1, 2, 3, 4, 5].
  for (int count = int(range.min); count <= int(range.max); count += int(range.step)) counts.push_back(count);
  return counts;
}

// The score the evaluation bar shows, by the first rule that holds.
std::optional<chess::Score> currentScore(const AppCore& core) {
  const AppController& controller = core.controller();
  // The rules in order: training shows no score, a finished game shows its final result, then the
  // engine's first live line, then the evaluation stored on the current node, and otherwise none.
  if (controller.trainingOpen()) return std::nullopt;
  const game::GameNode& current = controller.game().current();
  if (const auto& ending = controller.game().outcome()) return chess::terminalScore(*ending);
  if (const EngineJobs* jobs = core.engineJobs()) {
    const std::vector<engine::SearchInfo> lines = jobs->currentLines();
    if (!lines.empty()) return lines.front().score;
  }
  if (current.eval) return current.eval->score;
  return std::nullopt;
}

// The settings' "Motore" choice. Choosing another executable is offered only where the user can be asked
// for one (the window); an engine named by the environment is fixed for the run.
StoredJson engineChoice(const EngineJobs& jobs) {
  const std::optional<std::string>& path = jobs.chosenPath();
  std::string note;
  if (!jobs.mayChooseEngine()) {
    note = "Motore scelto con QUORVEL_ENGINE per questa esecuzione.";
  } else if (!jobs.mayPickExecutable()) {
    note = "Nel browser non si può scegliere un programma: avvia quorvel-gui con QUORVEL_ENGINE=/percorso.";
  }
  // When the engine may not be chosen, the value follows the engine actually in use instead of a
  // stored choice, and the path is withheld.
  return StoredJson{{"value", jobs.mayChooseEngine() ? (path ? "other" : "builtin")
                                                     : (jobs.builtIn() ? "builtin" : "other")},
                    {"choices", StoredJson::array({choice("builtin", "Quorvel (incluso)"),
                                                   choice("other", "Altro motore UCI…")})},
                    {"path", path && jobs.mayChooseEngine() ? StoredJson(*path) : StoredJson()},
                    {"mayChoose", jobs.mayChooseEngine()},
                    {"mayPick", jobs.mayPickExecutable()},
                    {"note", note}};
}

}  // namespace

// A million nodes per second and above show two decimals in millions, lower speeds round to
// thousands: 2,345,678 gives "2.35 Mn/s" and 456,700 gives "457 kn/s".
std::string speedText(double nps) {
  char text[32];
  if (nps >= 1e6) {
    std::snprintf(text, sizeof text, "%.2f Mn/s", nps / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.0f kn/s", std::round(nps / 1e3));
  }
  return text;
}

StoredJson enginePart(const AppCore& core) {
  const EngineJobs* jobs = core.engineJobs();
  if (jobs == nullptr) return nullptr;
  const EngineStatus& status = jobs->status();
  const std::string name = jobs->engineName().value_or("Quorvel");
  const engine::EngineLimits limits = jobs->limits();
  const std::optional<Thinking>& thinking = jobs->thinking();

  // Any phase other than error or ready keeps these loading texts with the spinner on.
  std::string pill = name + ": caricamento…";
  std::string statusText = "Caricamento di " + name + "…";
  std::string note = statusText;
  bool spinner = true;
  StoredJson alert = nullptr;
  if (status.phase == "error") {
    pill = name + ": errore";
    statusText = "⚠ Engine non disponibile";
    spinner = false;
    note = "Errore: " + status.message.value_or("engine non avviato");
    // The alert tells an engine that stopped after starting from one that never started, and
    // points the user to two-player mode.
    alert = "⚠ " + name + (status.afterStart ? " si è interrotto: " : " non si è avviato: ") +
            withoutFinalStop(status.message.value_or("errore sconosciuto")) +
            ". Puoi comunque usare la scacchiera in modalità \"Due giocatori\".";
  } else if (status.phase == "ready") {
    pill = name + " pronto";
    // An engine the user chose has no build of ours to name.
    note = name + " pronto" + (status.build ? " · build " + *status.build : std::string()) + " · Hash max " +
           std::to_string(limits.hashMax) + " MB" +
           (limits.threadsSupported ? " · fino a " + std::to_string(limits.threadsMax) + " thread"
                                    : " · single-thread");
    // Noted only when the engine fell back from another build.
    if (status.fallbackFrom)
      note += " (al posto di " + *status.fallbackFrom + ": build multi-thread non utilizzabile)";
    const GameReview* review = core.review();
    // A running full-game review outranks the live thinking text; with 12 done of 40 the status
    // reads "Analisi partita: 12/40".
    if (review && review->fullReviewRunning()) {
      const FullAnalysisState& progress = review->fullAnalysis();
      statusText = "Analisi partita: " + std::to_string(progress.done) + "/" + std::to_string(progress.total);
    } else if (thinking && !thinking->done) {
      statusText = thinking->kind == JobKind::Move     ? name + " sta pensando…"
                   : thinking->kind == JobKind::Review ? "Valutazione della mossa…"
                                                       : "Analisi in corso";
      if (thinking->depth > 0) statusText += " · prof. " + std::to_string(thinking->depth);
      if (thinking->nps > 0) statusText += " · " + speedText(thinking->nps);
    } else if (thinking && thinking->kind == JobKind::Analysis) {
      spinner = false;
      statusText = "Analisi completata · prof. " + std::to_string(thinking->depth);
    } else {
      spinner = false;
      statusText = name + " pronto" + (status.build ? " (" + *status.build + ")" : "");
    }
  }
  // Stays null when no job is on record, so the page sees no thinking at all.
  StoredJson thinkingJson = nullptr;
  if (thinking) {
    thinkingJson = StoredJson{{"kind", jobKindName(thinking->kind)},
                              {"depth", thinking->depth},
                              {"nps", thinking->nps},
                              {"done", thinking->done}};
  }
  return StoredJson{
      {"phase", status.phase},
      {"message", optionalText(status.message)},
      {"build", optionalText(status.build)},
      {"fallbackFrom", optionalText(status.fallbackFrom)},
      {"name", name},
      {"builtIn", jobs->builtIn()},
      {"choice", engineChoice(*jobs)},
      {"busy", jobs->busy()},
      {"thinking", std::move(thinkingJson)},
      {"limits",
       {{"hashMin", limits.hashMin},
        {"hashMax", limits.hashMax},
        {"threadsSupported", limits.threadsSupported},
        {"threadsMax", limits.threadsMax},
        {"eloMin", limits.eloMin ? StoredJson(*limits.eloMin) : StoredJson()},
        {"eloMax", limits.eloMax ? StoredJson(*limits.eloMax) : StoredJson()},
        {"limitStrength", limits.limitStrength}}},
      {"texts",
       {{"pill", pill}, {"status", statusText}, {"spinner", spinner}, {"note", note}, {"alert", alert}}},
      {"mayRestart", status.phase == "error"},
  };
}

StoredJson analysisPart(const AppCore& core) {
  const AppController& controller = core.controller();
  const EngineJobs* jobs = core.engineJobs();
  if (jobs == nullptr) return nullptr;
  const Settings& settings = controller.settings().get();
  const game::GameState& state = controller.game();
  const std::vector<engine::SearchInfo> current = jobs->currentLines();

  StoredJson lines = StoredJson::array();
  StoredJson arrows = StoredJson::array();
  std::size_t shown = 0;
  for (const engine::SearchInfo& line : current) {
    // At most multiPv lines are sent, and at least one even when the setting is below 1.
    if (shown++ >= static_cast<std::size_t>(std::max(1, settings.multiPv))) break;
    StoredJson moves = StoredJson::array();
    // SAN is derived from the current position's FEN, limited to kLineMoves moves per line.
    for (const chess::SanLineEntry& entry : chess::sanLine(state.fen(), line.pv, kLineMoves)) {
      moves.push_back(StoredJson{{"san", entry.san}, {"uci", entry.uci}, {"numberLabel", entry.numberLabel}});
    }
    lines.push_back(StoredJson{{"multipv", line.multipv},
                               {"depth", line.depth},
                               {"score", scoreJson(line.score)},
                               {"moves", std::move(moves)}});
    const std::string first = line.pv.empty() ? std::string() : line.pv.front();
    auto isSquare = [](std::string_view text) {
      return text.size() == 2 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8';
    };
    // An arrow is drawn only when the first move's first four characters are two board squares,
    // which also skips an empty line; the first arrow drawn is green and any later ones pale blue.
    if (settings.showArrow && !controller.trainingOpen() && first.size() >= 4 &&
        isSquare(first.substr(0, 2)) && isSquare(first.substr(2, 2))) {
      arrows.push_back(StoredJson{{"from", first.substr(0, 2)},
                                  {"to", first.substr(2, 2)},
                                  {"brush", arrows.empty() ? "green" : "paleBlue"}});
    }
  }

  std::string note;
  bool noteIsError = false;
  const EngineStatus& status = jobs->status();
  // The first condition that holds picks the one note, and the chosen note is what the page shows
  // in place of the lines.
  if (status.phase == "error") {
    note = "Engine non disponibile: " + status.message.value_or("errore sconosciuto");
    noteIsError = true;
  } else if (controller.trainingOpen()) {
    note = "Allenamento sugli errori in corso: l'analisi riprende all'uscita.";
  } else if (!settings.analysisOn) {
    note = "Analisi disattivata. Attiva \"Analisi continua\" per vedere le linee dell'engine.";
  } else if (state.status().over) {
    note = "Partita conclusa: nessuna linea da analizzare.";
  } else if (lines.empty()) {
    note = jobs->engineReady() ? "Analisi in corso…" : "In attesa dell'engine…";
  }
  // Any note empties the lines, so lines and note are never sent together.
  if (!note.empty()) lines = StoredJson::array();

  // The bar uses the same score rules as currentScore, so it is empty during training.
  const analysis::EvalBar bar = analysis::evalBar(currentScore(core));
  return StoredJson{
      {"fen", state.fen()},
      {"lines", std::move(lines)},
      {"note", note.empty() ? StoredJson() : StoredJson(note)},
      {"noteIsError", noteIsError},
      {"arrows", std::move(arrows)},
      {"bar",
       {{"whiteFraction", bar.whiteFraction},
        {"label", bar.label},
        {"tooltip", bar.tooltip},
        {"whiteAhead", bar.whiteAhead}}},
      {"multiPvChoices", multiPvChoices()},
  };
}

StoredJson clockPart(const AppCore& core) {
  const AppController& controller = core.controller();
  const GameClock* clock = core.gameClock();
  if (clock == nullptr) return nullptr;
  const std::optional<ClockView> view = clock->view();
  // Null as well when the clock has nothing to show.
  if (!view) return nullptr;
  auto side = [&](char colour) {
    const std::int64_t ms = view->remaining.of(colour);
    const std::optional<std::string> header =
        controller.game().headers().get(colour == 'w' ? "White" : "Black");
    const std::string name =
        header && !header->empty() && *header != "?" ? *header : (colour == 'w' ? "Bianco" : "Nero");
    // low holds only while the clock is live and under ten seconds, so 9999 ms is low and 10000 ms
    // is not.
    return StoredJson{{"ms", ms},
                      {"text", engine::clockText(ms)},
                      {"name", name},
                      {"running", view->running == colour},
                      {"flagged", view->flagged == colour},
                      {"low", view->live && ms < 10000}};
  };
  return StoredJson{{"live", view->live},
                    {"running", optionalSide(view->running)},
                    {"flagged", optionalSide(view->flagged)},
                    {"white", side('w')},
                    {"black", side('b')}};
}

StoredJson evalsPart(const AppController& controller) {
  StoredJson nodes = StoredJson::object();
  // Walks the whole tree with an explicit stack, so evaluated nodes of every variation are sent,
  // keyed by node id as text; the gameId travels with them because node ids restart in every game.
  std::vector<const game::GameNode*> stack = {&controller.game().tree().root()};
  while (!stack.empty()) {
    const game::GameNode* node = stack.back();
    stack.pop_back();
    if (node->eval) {
      StoredJson eval{{"score", scoreJson(node->eval->score)},
                      {"depth", node->eval->depth},
                      {"winPercent", analysis::winPercent(node->eval->score)}};
      if (node->eval->bestUci) eval["bestUci"] = *node->eval->bestUci;
      if (node->eval->second) eval["second"] = scoreJson(*node->eval->second);
      nodes[std::to_string(node->id())] = std::move(eval);
    }
    for (const game::GameNode* child : node->children()) stack.push_back(child);
  }
  return StoredJson{{"gameId", controller.game().gameId()}, {"nodes", std::move(nodes)}};
}

StoredJson playPart(const AppController& controller) {
  const Settings& settings = controller.settings().get();
  const game::GameState& state = controller.game();
  // A premove is entered only against the engine, on the game's last position while it goes on.
  const bool mayPremove = settings.premove && settings.mode == Mode::Play && !controller.trainingOpen() &&
                          !state.status().over && state.atMainlineEnd();
  // Each may-flag is true exactly when the controller gives no refusal for that action, so the
  // page's buttons follow the same rules as the commands.
  return StoredJson{
      {"mayUndo", !controller.refusal(UserAction::TakeBack)},
      {"mayResign", !controller.refusal(UserAction::Resign)},
      {"showResign", settings.mode == Mode::Play},
      {"mayPremove", mayPremove},
  };
}

}  // namespace quorvel::core
